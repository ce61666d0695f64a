-- The read count: Increment ReadCount by 1, spread over all seeded records.
package.path = os.getenv("BENCH_DIR") .. "/?.lua;" .. package.path
local common = require("common")
local n = 0
local body = '{"ReadCount":{"__op":"Increment","amount":1}}'

request = function()
  n = n + 1
  local headers = {}
  for k, v in pairs(common.headers) do headers[k] = v end
  headers["X-Parse-Session-Token"] = common.tokens[(n % #common.tokens) + 1]
  local id = common.ids[(n * 7919) % #common.ids + 1]
  return wrk.format("PUT", common.base .. "/classes/Present/" .. id, headers, body)
end

done = common.done
