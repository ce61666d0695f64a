-- The receiver's fetch: UserName not equal to the caller's, ascending ReadCount, limit 10.
package.path = os.getenv("BENCH_DIR") .. "/?.lua;" .. package.path
local common = require("common")
local n = 0

local function escape(s)
  return (s:gsub("[^%w%-_%.~]", function(c) return string.format("%%%02X", string.byte(c)) end))
end

request = function()
  n = n + 1
  local u = n % #common.tokens
  local headers = {}
  for k, v in pairs(common.headers) do headers[k] = v end
  headers["X-Parse-Session-Token"] = common.tokens[u + 1]
  local where = string.format('{"UserName":{"$ne":"user%03d"}}', u)
  local path = common.base .. "/classes/Present?where=" .. escape(where) .. "&order=ReadCount&limit=10"
  return wrk.format("GET", path, headers)
end

done = common.done
