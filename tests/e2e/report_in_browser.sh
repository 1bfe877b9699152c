#!/usr/bin/env bash
# The report of varnex-calc in a real browser (headless Chromium): it renders, and the page itself
# requests nothing from anywhere. Chromium's own background requests (its updater, its clock) are
# told apart by their initiator: the browser's carry none, the page's carry its origin.
#
# Usage: report_in_browser.sh VARNEX_CALC WORKED_EXAMPLE_FOLDER [SCREENSHOT]
set -u
for tool in chromium python3; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (make test installs it)"; exit 77; }
done
CALC=$1
EXAMPLE=$2
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

"$CALC" --variables 15 --factors 5 --pattern "$EXAMPLE/pattern.txt" --loadings "$EXAMPLE/loadings.txt" \
    --report "$WORK/report.html" >/dev/null || { echo "FAIL: varnex-calc wrote no report"; exit 1; }
timeout 120 chromium --headless --no-sandbox --disable-gpu --disable-quic --no-first-run \
    --disable-background-networking --disable-component-update --disable-sync \
    --user-data-dir="$WORK/profile" --log-net-log="$WORK/net.json" --window-size=1100,3600 \
    --screenshot="$WORK/report.png" "file://$WORK/report.html" >"$WORK/chromium.log" 2>&1
[ -s "$WORK/report.png" ] || { echo "FAIL: no screenshot"; cat "$WORK/chromium.log"; exit 1; }
[ -n "${3:-}" ] && cp "$WORK/report.png" "$3"

python3 - "$WORK/net.json" "$WORK/report.png" <<'PY'
import json, struct, sys, zlib
log = json.load(open(sys.argv[1]))
names = {number: name for name, number in log["constants"]["logEventTypes"].items()}
requested = [event["params"]["url"] for event in log["events"]
             if names.get(event["type"]) == "URL_REQUEST_START_JOB"
             and event.get("params", {}).get("initiator", "not an origin") != "not an origin"]
if requested:
    sys.exit("FAIL: the report requested " + ", ".join(requested))

# The screenshot is not blank: its pixels are not all one colour.
png = open(sys.argv[2], "rb").read()
chunks, at = [], 8
while at < len(png):
    length, kind = struct.unpack(">I4s", png[at:at + 8])
    chunks.append((kind, png[at + 8:at + 8 + length]))
    at += 12 + length
pixels = zlib.decompress(b"".join(data for kind, data in chunks if kind == b"IDAT"))
if len(set(pixels[::997])) < 3:
    sys.exit("FAIL: the screenshot is blank")
print("1 passed, 0 failed")
PY
