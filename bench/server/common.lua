-- Shared by the wrk scripts: credentials, the seeded tokens and ids, and a report line that
-- bench/server/run parses.
local common = {}

local function lines(path)
  local t = {}
  for l in io.lines(path) do if #l > 0 then t[#t + 1] = l end end
  return t
end

common.tokens = lines(os.getenv("BENCH_TOKENS"))
common.ids = lines(os.getenv("BENCH_IDS"))
common.base = os.getenv("BENCH_BASE_PATH") or "/parse"
common.headers = {
  ["X-Parse-Application-Id"] = os.getenv("BENCH_APP_ID"),
  ["X-Parse-REST-API-Key"] = os.getenv("BENCH_REST_KEY"),
  ["Content-Type"] = "application/json",
}

function common.done(summary, latency, requests)
  local errors = summary.errors.status + summary.errors.connect + summary.errors.read + summary.errors.write +
                 summary.errors.timeout
  io.write(string.format("RESULT requests=%d seconds=%.3f rps=%.0f p50_ms=%.3f p99_ms=%.3f errors=%d" ..
    " (status %d, connect %d, read %d, write %d, timeout %d)\n",
    summary.requests, summary.duration / 1e6, summary.requests / (summary.duration / 1e6),
    latency:percentile(50) / 1000, latency:percentile(99) / 1000, errors, summary.errors.status,
    summary.errors.connect, summary.errors.read, summary.errors.write, summary.errors.timeout))
end

return common
