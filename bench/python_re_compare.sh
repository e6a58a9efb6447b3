#!/usr/bin/env bash
# Home page film pattern: Python's `re` against this program, over the same
# ~1 MB page (5000 films).
#   Python: finditer over the page already in memory as a str, groups 1 and 2
#           of every match read (matching only, no decoding).
#   C++:    BM_DecodeAndMatchFilms, Utf8ToAnsi of the UTF-8 bytes, then
#           RegexObject::create and subMatchText of both groups of every match.
# Both figures are medians of repeated runs; the ratio is Python / C++ (above 1
# means the program is faster).
#
#   bench/python_re_compare.sh [build-dir]      (default: build/release)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
bench="$build/bench/bench_pattern"
[[ -x $bench ]] || { echo "no $bench: build the bench_pattern target first" >&2; exit 2; }

page=$(mktemp)
trap 'rm -f "$page"' EXIT
"$bench" --write-page="$page"

python_ms=$(python3 - "$page" <<'PY'
import re, statistics, sys, time
text = open(sys.argv[1], 'rb').read().decode('utf-8')
pattern = re.compile('<a href="/subject/(\\d+)\\.html" target="_blank">(.*?)</a>\r', re.IGNORECASE)
times = []
for _ in range(40):
    start = time.perf_counter()
    count = 0
    for m in pattern.finditer(text):
        m.group(1)
        m.group(2)
        count += 1
    times.append(time.perf_counter() - start)
assert count == 5000, count
print(f"{statistics.median(times) * 1000:.3f}")
PY
)

cpp_median_ms() {
  "$bench" --benchmark_filter='^BM_DecodeAndMatchFilms$' --benchmark_repetitions=20 \
      --benchmark_report_aggregates_only=true --benchmark_format=json 2>/dev/null |
    python3 -c '
import json, sys
for b in json.load(sys.stdin)["benchmarks"]:
    if b.get("aggregate_name") == "median":
        scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b["time_unit"]]
        print("%.3f" % (b["real_time"] * scale))'
}

# glibc decides by heap layout whether the megabytes freed after a round go
# back to the system; on machines where a page fault is expensive (virtual
# machines) that alone moves the C++ figure several-fold between runs. Both
# cases are therefore measured with the allocator told what to do:
#   kept:  freed memory stays with the process (a thread that runs loader after
#          loader);
#   fresh: every large block is mapped anew, so the decoded page and its copy
#          are faulted in every round (as on a loader thread's first page).
cpp_kept_ms=$(GLIBC_TUNABLES=glibc.malloc.trim_threshold=1073741824:glibc.malloc.mmap_threshold=1073741824 cpp_median_ms)
cpp_fresh_ms=$(GLIBC_TUNABLES=glibc.malloc.mmap_threshold=65536 cpp_median_ms)

printf 'page: %d bytes UTF-8, 5000 films\n' "$(stat -c %s "$page")"
printf 'Python re, matching only:                 %8.3f ms\n' "$python_ms"
printf 'C++ Utf8ToAnsi + RegexObject, kept:       %8.3f ms   ratio %.2f\n' "$cpp_kept_ms" \
  "$(python3 -c "print($python_ms / $cpp_kept_ms)")"
printf 'C++ Utf8ToAnsi + RegexObject, fresh:      %8.3f ms   ratio %.2f\n' "$cpp_fresh_ms" \
  "$(python3 -c "print($python_ms / $cpp_fresh_ms)")"
