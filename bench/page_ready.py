#!/usr/bin/env python3
"""How soon the page is ready for input, beside a blank page of the same size: both opened from
file:// in headless Chromium, one after the other, many times. The page is ready when its engine
has started (the performance mark 'varnex-ready'); the blank page when it has loaded.

Usage: page_ready.py build-web/varnex.html [RUNS]"""

import statistics
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "tests" / "web"))
from devtools import Browser  # noqa: E402


def open_and_time(browser, url, expression):
    browser.send("Page.navigate", url=url)
    browser.wait_until(expression)
    return browser.evaluate(expression)


def main():
    page = Path(sys.argv[1]).resolve()
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 15
    with tempfile.TemporaryDirectory() as folder, Browser() as browser:
        blank = Path(folder) / "blank.html"
        head = "<!DOCTYPE html><html><head><title>blank</title></head><body><!--"
        blank.write_text(head + "x" * (page.stat().st_size - len(head) - len("--></body></html>")) + "--></body></html>")
        browser.send("Page.enable")
        ready, shown = [], []
        loaded = "performance.getEntriesByType('navigation')[0]?.loadEventEnd"
        for _ in range(runs):
            shown.append(open_and_time(browser, blank.as_uri(), loaded))
            ready.append(open_and_time(browser, page.as_uri(), "performance.getEntriesByName('varnex-ready')[0]?.startTime"))
    print(f"blank page of {page.stat().st_size} bytes shown: median {statistics.median(shown):.1f} ms")
    print(f"varnex.html ready for input:          median {statistics.median(ready):.1f} ms")
    print(f"ratio: {statistics.median(ready) / statistics.median(shown):.2f} (goal: at most 1.5)")


if __name__ == "__main__":
    main()
