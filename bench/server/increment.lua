-- The read count: Increment ReadCount by 1, spread over all seeded records, each by a player who
-- is not its sender (seed.py gives record i to user i % users; the server refuses a sender's own).
-- Each wrk thread has readers of its own, and goes through all their pairs of reader and record
-- before it repeats one, so that within a round a pair comes back only after seconds and every
-- increment is a read the server counts (bench/server/run explains the bound it runs with).
-- Consecutive requests, and the threads, go to different records, as many players' reads would.
package.path = os.getenv("BENCH_DIR") .. "/?.lua;" .. package.path
local common = require("common")
local body = '{"ReadCount":{"__op":"Increment","amount":1}}'

-- wrk starts each thread as soon as it is set up, so the number of threads comes from the run.
local thread_count = tonumber(os.getenv("BENCH_THREADS") or "8")
local threads = 0
function setup(thread)
  thread:set("thread_index", threads)
  threads = threads + 1
end

local n = 0
local readers = nil

request = function()
  if readers == nil then
    readers = {}
    for u = thread_index, #common.tokens - 1, thread_count do readers[#readers + 1] = u end
  end
  n = n + 1
  -- A reader's turn covers the records of the others, each once: the j-th of them skips the
  -- reader's own (record k belongs to user k % users).
  local users = #common.tokens
  local others = #common.ids - math.floor(#common.ids / users)
  local reader = readers[(math.floor(n / others) % #readers) + 1]
  local j = (n * 7919 + thread_index * math.floor(others / thread_count)) % others
  local row, col = math.floor(j / (users - 1)), j % (users - 1)
  local k = row * users + (col < reader and col or col + 1)
  local headers = {}
  for key, v in pairs(common.headers) do headers[key] = v end
  headers["X-Parse-Session-Token"] = common.tokens[reader + 1]
  return wrk.format("PUT", common.base .. "/classes/Present/" .. common.ids[k + 1], headers, body)
end

done = common.done
