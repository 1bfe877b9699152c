#!/usr/bin/env python3
"""The page end to end in headless Chromium, opened from file:// and used as a person uses it:
typed counts, pasted matrices, Enter and clicks, a wrong entry, the report downloaded, a
correlation matrix analysed, the help opened, the page printed and seen on a phone, reloaded, a
file dropped. What it shows and downloads must be what varnex-calc prints for the same input, the
page must request nothing and say nothing on the console while it opens.

Usage: page_in_browser.py PAGE VARNEX_CALC WORKED_EXAMPLE_FOLDER [--screenshots FOLDER]"""

import argparse
import base64
import json
import math
import os
import re
import subprocess
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from devtools import Browser  # noqa: E402

CAPTIONS = {
    "variables": "Number of variables (4-99)",
    "factors": "Number of first-order factors (2-10)",
    "pattern": "First-Order Pattern Matrix",
    "loadings": "Second-Order Loadings",
    "influence": "Varnex Influence",
}
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL:", what)


def varnex_calc(calc, work, pattern, loadings, *options):
    """varnex-calc on files named by the page's captions, as the page names its fields."""
    (work / CAPTIONS["pattern"]).write_text(pattern)
    (work / CAPTIONS["loadings"]).write_text(loadings)
    return subprocess.run([calc, "--variables", "15", "--factors", "5", "--pattern", CAPTIONS["pattern"],
                           "--loadings", CAPTIONS["loadings"], *options], cwd=work, capture_output=True)


def value(browser, element_id):
    return browser.evaluate(f"document.getElementById({json.dumps(element_id)}).value")


def replace_text(browser, element_id, text):
    """Selects the field's text and pastes over it."""
    browser.click(f"#{element_id}")
    browser.evaluate(f"document.getElementById({json.dumps(element_id)}).select()")
    browser.insert_text(text)


def control_labelled(browser, label):
    """The id of the control whose label reads exactly so (a control found as a person finds it)."""
    return browser.evaluate("(() => { const label = [...document.querySelectorAll('label')]"
                            f".find(l => l.textContent.trim() === {json.dumps(label)});"
                            "return label?.control?.id ?? null; })()")


def button_reading(browser, text):
    """A selector for the button that reads exactly so."""
    found = browser.evaluate("(() => { const b = [...document.querySelectorAll('button')]"
                             f".find(b => b.textContent.trim() === {json.dumps(text)}); return b?.id ?? null; }})()")
    check(found, f"no button reads {text!r}")
    return f"#{found}"


def download(browser, work, selector):
    """Clicks a download button and returns the bytes downloaded."""
    browser.events = [event for event in browser.events if not event.get("method", "").startswith("Browser.download")]
    browser.click(selector)
    begun = browser.wait_for_event("Browser.downloadWillBegin")
    browser.wait_for_event("Browser.downloadProgress",
                           lambda event: event["guid"] == begun["guid"] and event["state"] == "completed")
    return (work / begun["guid"]).read_bytes()


def matrix_numbers(text):
    return [[float(entry) for entry in line.split("\t")] for line in text.splitlines()]


# The page's engine is the same code as varnex-calc's, but WebAssembly sums in another order than
# x86's vector units: the rotation's search stops at the same optimum within its tolerance (a
# projected gradient below 1e-12), so the digits beyond the eleventh may differ.
AGREEMENT = 1e-9


def same_numbers(got, expected):
    return len(got) == len(expected) and all(
        len(row) == len(other) and all(abs(a - b) <= AGREEMENT for a, b in zip(row, other))
        for row, other in zip(got, expected))


def from_correlations(browser, calc, work, correlations):
    """Thurstone's nine tests, three factors, through the labelled controls: the rotated pattern
    and Phi downloaded are varnex-calc's --pattern-out and --phi-out (to 1e-9), under its
    defaults and under other choices; "Use these" fills the calculator, whose influences are
    varnex-calc's; too many factors are refused as varnex-calc refuses them."""
    (work / "Correlation matrix").write_text(correlations)
    ids = {label: control_labelled(browser, label) for label in
           ("Correlation matrix", "Number of observations", "Number of factors", "Extraction", "Rotation")}
    check(all(ids.values()), f"a control of the analysis is missing: {ids}")
    browser.click(f"#{ids['Correlation matrix']}")
    browser.insert_text(correlations)
    browser.click(f"#{ids['Number of observations']}")
    browser.type_text("213")
    extract = button_reading(browser, "Extract and rotate")
    for extraction, rotation in (("minres", "oblimin"), ("ml", "geomin")):
        browser.evaluate(f"(() => {{ for (const [id, value] of [[{json.dumps(ids['Extraction'])}, '{extraction}'],"
                         f"[{json.dumps(ids['Rotation'])}, '{rotation}']]) {{ const c = document.getElementById(id);"
                         "c.value = value; c.dispatchEvent(new Event('change', {bubbles: true})); } })()")
        browser.click(f"#{ids['Number of factors']}")
        browser.evaluate(f"document.getElementById({json.dumps(ids['Number of factors'])}).select()")
        browser.type_text("3")
        browser.evaluate("document.getElementById('analysis-status').textContent = ''")
        browser.click(extract)
        browser.wait_until("document.getElementById('analysis-status').textContent.startsWith('Extracted')", timeout=120)
        options = ["--correlations", "Correlation matrix", "--factors", "3", "--observations", "213",
                   "--extraction", extraction, "--rotation", rotation]
        run = subprocess.run([calc, *options, "--pattern-out", "P", "--phi-out", "Q"], cwd=work, capture_output=True)
        check(run.returncode == 0, f"varnex-calc {' '.join(options)} failed: {run.stderr!r}")
        for button, out in (("Download the pattern", "P"), ("Download \u03a6", "Q")):
            got = matrix_numbers(download(browser, work, button_reading(browser, button)).decode())
            expected = matrix_numbers((work / out).read_text())
            check(same_numbers(got, expected), f"{extraction}, {rotation}: {button}: {got}, not varnex-calc's {expected}")
        tables = browser.evaluate("[...document.querySelectorAll('#analysis-tables caption')].map(c => c.textContent)")
        check(tables[:4] == ["Pattern and communalities (h2)", "Structure", "Factor correlations (\u03a6)", "Fit"],
              f"the analysis' tables are {tables}")

    # The number of factors suggested: what each rule says, as varnex-calc says it.
    browser.evaluate("document.getElementById('analysis-status').textContent = ''")
    browser.click(button_reading(browser, "Suggest the number of factors"))
    browser.wait_until("!document.getElementById('suggestion').hidden"
                       " && document.getElementById('analysis-status').textContent !== ''", timeout=120)
    said = browser.evaluate("[...document.querySelectorAll('#suggestions li')].map(item => item.textContent)")
    run = subprocess.run([calc, "--correlations", "Correlation matrix", "--suggest-factors", "--observations", "213"],
                         cwd=work, capture_output=True)
    expected = [line.removeprefix("varnex-calc: ") for line in run.stderr.decode().splitlines()]
    check(said == expected, f"the suggestions are {said}, not {expected}")

    # Use these: the counts, the pattern and the loadings in the calculator; Calculate gives the
    # influences varnex-calc prints for the same analysis.
    browser.click(button_reading(browser, "Use these"))
    check([value(browser, "variables"), value(browser, "factors")] == ["9", "3"], "Use these set no counts")
    taken = [[float(entry) for entry in line.split("\t")[1:]] for line in value(browser, "pattern").splitlines()[1:]]
    check(same_numbers(taken, matrix_numbers((work / "P").read_text())), f"Use these took the pattern {taken}")
    # Three factors' correlations give their loadings exactly: l1 = sqrt(phi12 phi13 / phi23), and so on.
    phi = matrix_numbers((work / "Q").read_text())
    exact = [[math.sqrt(phi[i][j] * phi[i][k] / phi[j][k])] for i, j, k in ((0, 1, 2), (1, 0, 2), (2, 0, 1))]
    taken = matrix_numbers(value(browser, "loadings"))
    check(same_numbers(taken, exact), f"Use these took the loadings {taken}, not {exact}")
    browser.click("#calculate")
    browser.wait_until("document.getElementById('influence').value !== ''")
    expected = matrix_numbers(subprocess.run([calc, *options], cwd=work, capture_output=True).stdout.decode())
    got = matrix_numbers(value(browser, "influence"))
    check(len(expected) == 9 and same_numbers(got, expected), f"the influences from the analysis are {got}, not {expected}")

    # As many factors as variables: varnex-calc's message, the count focused.
    browser.evaluate(f"document.getElementById({json.dumps(ids['Number of factors'])}).select()")
    browser.type_text("9")
    browser.click(extract)
    browser.wait_until("document.getElementById('analysis-message').textContent !== ''", timeout=60)
    refused = subprocess.run([calc, "--correlations", "Correlation matrix", "--factors", "9"], cwd=work, capture_output=True)
    expected_message = refused.stderr.decode().strip().removeprefix("varnex-calc: ")
    shown = browser.evaluate("document.getElementById('analysis-message').textContent")
    check(shown == expected_message, f"nine factors: the message is {shown!r}, not {expected_message!r}")
    check(browser.evaluate("document.activeElement.id") == ids["Number of factors"], "the count of factors has no focus")


def checked_against_paper(browser, calc, work, screenshots):
    """Harman's 24 tests, four factors, against a published promax pattern with one cell altered
    and its Phi, through the labelled controls: the verdict announced is varnex-calc's with the
    same starts, the ranking's first row marked only where it reproduces the table, and the one
    cell no convention reproduces (WordMeaning, column 2) highlighted with what it gives. Settings
    out of their ranges are refused in their own fields."""
    fixtures = Path(__file__).resolve().parent.parent / "fixtures" / "correlations"
    audit = fixtures / "audit"
    texts = {"Correlation matrix": (fixtures / "harman74.txt").read_text(),
             "Published pattern": (audit / "harman74.4.pa-promax.d2.altered.pattern.txt").read_text(),
             "Published factor correlations": (audit / "harman74.4.pa-promax.d2.phi.txt").read_text()}
    ids = {label: control_labelled(browser, label) for label in (*texts, "Number of factors", "Redrawings", "Rotation")}
    check(all(ids.values()), f"a control of the check against the paper is missing: {ids}")
    for label, text in texts.items():
        replace_text(browser, ids[label], text)
    for label, typed in (("Number of factors", "4"), ("Redrawings", "10")):
        replace_text(browser, ids[label], typed)
    check(value(browser, ids["Redrawings"]) == "10", f"Redrawings holds {value(browser, ids['Redrawings'])!r}")
    browser.evaluate("document.getElementById('analysis-status').textContent = ''")
    browser.click(button_reading(browser, "Check against the paper"))
    browser.wait_until("!document.getElementById('audit-result').hidden"
                       " && document.getElementById('audit-verdict').textContent.startsWith('No convention')",
                       timeout=240)
    for name, text in texts.items():
        (work / name).write_text(text)
    run = subprocess.run([calc, "--correlations", "Correlation matrix", "--factors", "4", "--audit", "Published pattern",
                          "--audit-phi", "Published factor correlations", "--perturb", "0"],
                         cwd=work, capture_output=True)
    lines = run.stdout.decode().splitlines()
    check(run.returncode == 0 and lines, f"varnex-calc's audit failed: {run.stderr!r}")
    verdict = lines[-1] if lines else ""
    said = browser.evaluate("document.getElementById('audit-verdict').textContent")
    check(said == verdict, f"the verdict is {said!r}, not varnex-calc's {verdict!r}")
    check(browser.evaluate("document.getElementById('audit-verdict').getAttribute('aria-live')") == "polite",
          "the verdict is not announced")
    first = browser.evaluate("[...document.querySelector('#audit-tables tbody tr').cells].map(c => c.textContent)")
    check("\t".join(first[:3]) == "\t".join(lines[1].split("\t")[:3]) if len(lines) > 1 else False,
          f"the first convention is {first}, not varnex-calc's {lines[1:2]}")
    marked = browser.evaluate("document.querySelectorAll('#audit-tables tr.reproduces').length")
    check(marked == 0, f"{marked} conventions are marked as reproducing a table with a cell none reproduces")
    highlighted = browser.evaluate("[...document.querySelectorAll('#audit-tables td.differs')].map(c =>"
                                   " [c.closest('table').caption.textContent.split(',')[0],"
                                   " c.parentElement.cells[0].textContent, c.cellIndex, c.title])")
    check(len(highlighted) == 1 and highlighted[0][:3] == ["Pattern", "WordMeaning", 2]
          and highlighted[0][3].startswith("reproduced -0.02"),
          f"the highlighted cells are {highlighted}, not WordMeaning's in column 2")
    redrawn = browser.evaluate("[...document.querySelectorAll('#audit-tables caption')].map(c => c.textContent)")
    check(any(caption.startswith("The best convention on the matrix redrawn") for caption in redrawn),
          f"no table of the redrawing among {redrawn}")
    report = download(browser, work, button_reading(browser, "Download the report")).decode()
    check(verdict and verdict in report.replace("&#39;", "'"), "the downloaded report does not give the verdict")

    if screenshots:
        for width in (1280, 390):
            browser.send("Emulation.setDeviceMetricsOverride", width=width, height=900, deviceScaleFactor=1,
                         mobile=width < 400)
            box = browser.evaluate("(() => { const r = document.getElementById('audit-inputs').getBoundingClientRect();"
                                   " const end = document.getElementById('audit-result').getBoundingClientRect();"
                                   " return [r.top + scrollY, end.bottom + scrollY]; })()")
            shot = browser.send("Page.captureScreenshot", format="png", captureBeyondViewport=True,
                                clip={"x": 0, "y": box[0] - 8, "width": width, "height": box[1] - box[0] + 16, "scale": 1})
            (screenshots / f"page_audit_{width}.png").write_bytes(base64.b64decode(shot["data"]))
        browser.send("Emulation.clearDeviceMetricsOverride")

    # Settings out of their ranges: refused in the engine's words, the field focused.
    browser.evaluate(f"(() => {{ const c = document.getElementById({json.dumps(ids['Rotation'])}); c.value = 'oblimin';"
                     " c.dispatchEvent(new Event('change', {bubbles: true})); })()")
    for label, typed, button, expected in (
            ("Gamma", "5", "Extract and rotate", "Gamma must be a number from -100 to 1."),
            ("Random starts", "1000000", "Check against the paper",
             "Random starts must be a whole number from 0 to 100000.")):
        control = control_labelled(browser, label)
        saved = value(browser, control)
        replace_text(browser, control, typed)
        browser.evaluate("document.getElementById('analysis-message').textContent = ''")
        browser.click(button_reading(browser, button))
        browser.wait_until("document.getElementById('analysis-message').textContent !== ''", timeout=60)
        shown = browser.evaluate("document.getElementById('analysis-message').textContent")
        check(shown == expected, f"{label} {typed}: the message is {shown!r}, not {expected!r}")
        check(browser.evaluate("document.activeElement.id") == control, f"{label} {typed}: the field has no focus")
        replace_text(browser, control, saved)


def help_shown(browser):
    """The help, opened by its summary, says every word of the window's help, in its order (a line
    of stars is a rule)."""
    source = (Path(__file__).resolve().parents[2] / "resources" / "description.txt").read_text(encoding="utf-8")
    expected = " ".join(word for line in source.splitlines() if not re.fullmatch(r"\s*\*+\s*", line) for word in line.split())
    browser.click("#help > summary")
    shown = " ".join(browser.evaluate("document.querySelector('#help .help-text').innerText").split())
    check(shown == expected, f"the help differs from the window's from {os.path.commonprefix([shown, expected])[-80:]!r}")
    check(browser.evaluate("document.getElementById('help').open"), "the help does not open")


def printed_and_narrow(browser):
    """Printed on A4 (180 mm between the margins, 680 CSS pixels): no control, every table and
    picture whole within the paper's width, each figure kept with its caption. On a phone 390
    pixels wide: nothing wider than the screen but the boxes that scroll, each with a visible cue,
    and the diagrams' text at the size it is drawn for."""
    browser.send("Emulation.setDeviceMetricsOverride", width=680, height=960, deviceScaleFactor=1, mobile=False)
    browser.send("Emulation.setEmulatedMedia", media="print")
    controls = browser.evaluate("[...document.querySelectorAll('button, input, select, textarea')]"
                                ".filter(c => c.checkVisibility()).map(c => c.id || c.textContent)")
    check(not controls, f"printed controls: {controls}")
    wider = browser.evaluate("[...document.querySelectorAll('table, svg')].filter(e => e.checkVisibility()"
                             " && e.getBoundingClientRect().right > 681).map(e => e.closest('[id]').id)")
    check(not wider, f"printed wider than the paper: {wider}")
    shown = browser.evaluate("[...document.querySelectorAll('figure')].filter(f => f.checkVisibility())"
                             ".map(f => [f.querySelector('figcaption').textContent.split('.')[0],"
                             " getComputedStyle(f).breakInside])")
    check(len(shown) == 3 and all(kept == "avoid" for _, kept in shown), f"printed figures: {shown}")
    browser.send("Emulation.setEmulatedMedia", media="")

    browser.send("Emulation.setDeviceMetricsOverride", width=390, height=844, deviceScaleFactor=3, mobile=True)
    # The boxes learn that they overflow from their resize observers, after the next layout.
    browser.evaluate("new Promise(done => requestAnimationFrame(() => requestAnimationFrame(done)))")
    page_width = browser.evaluate("document.documentElement.scrollWidth")
    check(page_width <= 390, f"the page is {page_width} pixels wide on a phone")
    cues = browser.evaluate("[...document.querySelectorAll('.scroller, .picture')].filter(b => b.checkVisibility()"
                            " && b.scrollWidth > b.clientWidth + 1).map(b => [b.getAttribute('aria-label') ?? b.id,"
                            " b.parentElement.querySelector(':scope > .scroll-cue').checkVisibility()])")
    check(any(name == "By variable" for name, _ in cues) and all(cue for _, cue in cues),
          f"boxes that scroll on a phone, and whether their cue shows: {cues}")
    smallest = browser.evaluate("Math.min(...[...document.querySelectorAll('#path-diagram text, #variance-bars text')]"
                                ".map(t => t.getBoundingClientRect().height))")
    check(smallest >= 10, f"the diagrams' smallest text is {smallest} pixels high on a phone")
    browser.send("Emulation.clearDeviceMetricsOverride")


def reload(browser):
    browser.send("Page.reload")
    browser.wait_until("document.readyState === 'complete' && document.documentElement.dataset.ready === 'true'")


def kept_and_files(browser, work):
    """What was entered comes back when the page opens again, until "Forget my inputs"; an empty
    field says what to paste; a file dropped on a field, or opened into it, fills it."""
    kept_ids = ("variables", "factors", "pattern", "loadings", "correlations", "analysis-factors", "rotation",
                "audit-pattern", "audit-phi")
    before = {element_id: value(browser, element_id) for element_id in kept_ids}
    check(all(before.values()), f"a field is empty before the reload: {before}")
    reload(browser)
    after = {element_id: value(browser, element_id) for element_id in kept_ids}
    check(after == before, f"after a reload the fields hold {after}, not {before}")

    # What the storage holds may have been edited: what the engine could not take is dropped.
    for edited in ("null", '{"values": null}', '{"values": {"variables": 15}, "analysedFrom": {"correlations": 1},'
                   ' "estimatedFrom": [1]}'):
        browser.evaluate(f"localStorage.setItem('varnex-inputs', {json.dumps(edited)})")
        thrown = len([event for event in browser.events if event.get("method") == "Runtime.exceptionThrown"])
        reload(browser)
        browser.click("#calculate")
        browser.wait_until("document.getElementById('message').textContent !== ''")
        errors = [event for event in browser.events if event.get("method") == "Runtime.exceptionThrown"][thrown:]
        check(not errors, f"stored {edited}: the page's script failed: {errors}")

    browser.click(button_reading(browser, "Forget my inputs"))
    check(browser.evaluate("localStorage.length") == 0, "the browser still keeps something")
    reload(browser)
    emptied = {element_id: value(browser, element_id) for element_id in kept_ids}
    check(emptied == {**{element_id: "" for element_id in kept_ids}, "rotation": "oblimin"},
          f"forgotten inputs come back: {emptied}")
    hintless = browser.evaluate("[...document.querySelectorAll('textarea, input:not([type]), input[type=text]')]"
                                ".filter(c => c.value === '' && !c.placeholder.trim()).map(c => c.id)")
    check(not hintless, f"empty fields without a hint of what to paste: {hintless}")

    # A file dropped on the correlation matrix's field fills it, and the page stays.
    dropped = work / "thurstone lower.txt"
    dropped.write_text("1\n.5 1\n.4 .3 1\n.3 .2 .1 1\n")
    box = browser.evaluate("(() => { const e = document.getElementById('correlations'); e.scrollIntoView({block: 'center'});"
                           "const r = e.getBoundingClientRect(); return [r.x + r.width / 2, r.y + r.height / 2]; })()")
    data = {"items": [], "files": [str(dropped)], "dragOperationsMask": 1}
    for kind in ("dragEnter", "dragOver", "drop"):
        browser.send("Input.dispatchDragEvent", type=kind, x=box[0], y=box[1], data=data)
    browser.wait_until("document.getElementById('correlations').value !== ''")
    check(value(browser, "correlations") == dropped.read_text(), f"the dropped file gave {value(browser, 'correlations')!r}")
    check(browser.evaluate("document.documentElement.dataset.ready") == "true", "the dropped file replaced the page")

    # "Open a file…" beside the pattern's field fills that field from the file chosen.
    opened = work / "pattern.txt"
    opened.write_text(".7 .1\n.6 .0\n.1 .8\n.0 .7\n")
    browser.send("Page.setInterceptFileChooserDialog", enabled=True)
    browser.click("button.open-file[data-field=pattern]")
    chooser = browser.wait_for_event("Page.fileChooserOpened")
    browser.send("DOM.setFileInputFiles", files=[str(opened)], backendNodeId=chooser["backendNodeId"])
    browser.wait_until("document.getElementById('pattern').value !== ''")
    check(value(browser, "pattern") == opened.read_text(), f"the opened file gave {value(browser, 'pattern')!r}")


def screenshot(browser, path, dark):
    browser.send("Emulation.setEmulatedMedia", features=[{"name": "prefers-color-scheme", "value": "dark" if dark else "light"}])
    height = browser.evaluate("document.documentElement.scrollHeight")
    browser.send("Emulation.setDeviceMetricsOverride", width=1280, height=height, deviceScaleFactor=1, mobile=False)
    path.write_bytes(base64.b64decode(browser.send("Page.captureScreenshot", format="png")["data"]))
    browser.send("Emulation.clearDeviceMetricsOverride")


def main():
    try:
        run()
    except (RuntimeError, TimeoutError, OSError) as error:
        check(False, f"the test stopped: {error}")
    print(f"{0 if failures else 1} passed, {len(failures)} failed")
    return 1 if failures else 0


def run():
    parser = argparse.ArgumentParser()
    parser.add_argument("page", type=Path)
    parser.add_argument("calc")
    parser.add_argument("example", type=Path)
    parser.add_argument("--screenshots", type=Path)
    arguments = parser.parse_args()
    page = arguments.page.resolve()
    calc = str(Path(arguments.calc).resolve())
    pattern = (arguments.example / "pattern.txt").read_text()
    loadings = (arguments.example / "loadings.txt").read_text()

    check(page.stat().st_size < 600 * 1024, f"the page is {page.stat().st_size} bytes, not under 600 KB")
    with tempfile.TemporaryDirectory() as folder, Browser() as browser:
        work = Path(folder)
        browser.send("Page.enable")
        browser.send("Network.enable")
        browser.send("Runtime.enable")
        browser.send("Log.enable")
        browser.send("Browser.setDownloadBehavior", behavior="allowAndName", downloadPath=str(work), eventsEnabled=True)
        browser.send("Page.navigate", url=page.as_uri())
        browser.wait_until("document.documentElement.dataset.ready === 'true'")
        # Nothing said on the console while the page opens: no blocked request, no warning.
        console = [event["params"] for event in browser.events
                   if event.get("method") == "Log.entryAdded" or event.get("method") == "Runtime.consoleAPICalled"]
        check(not console, f"the console says, on load: {console}")

        help_shown(browser)

        # Every control is named by its label, with the calculator's captions; messages are announced.
        labels = browser.evaluate("Object.fromEntries([...document.querySelectorAll('input, textarea, select')]"
                                  ".map(c => [c.id, c.labels.length ? c.labels[0].textContent : null]))")
        check(all(labels.values()), f"a control without a label: {labels}")
        for element_id, caption in CAPTIONS.items():
            check(labels.get(element_id) == caption, f"the label of {element_id} is {labels.get(element_id)!r}")
        check(browser.evaluate("document.getElementById('calculate').textContent") == "Calculate", "the button's text")
        check(browser.evaluate("document.getElementById('message').getAttribute('role')") == "alert",
              "messages are not announced")
        check("default-src 'none'" in browser.evaluate(
            "document.querySelector('meta[http-equiv=\"Content-Security-Policy\"]')?.content ?? ''"),
              "no policy forbids requests")

        # The counts typed (a letter is refused as in the calculator), the matrices pasted, Enter.
        browser.click("#variables")
        browser.type_text("1x5")
        check(value(browser, "variables") == "15", f"the count field took {value(browser, 'variables')!r}")
        browser.press("Tab", key_code=9)
        check(browser.evaluate("document.activeElement.id") == "factors", "Tab does not lead to the factors' count")
        browser.type_text("5")
        for element_id, text in (("pattern", pattern), ("loadings", loadings)):
            browser.click(f"#{element_id}")
            browser.insert_text(text)
        browser.click("#factors")
        browser.press("Enter", key_code=13, text="\r")
        expected = varnex_calc(calc, work, pattern, loadings).stdout.decode()
        check(value(browser, "influence") == expected, f"the influences are {value(browser, 'influence')!r}")
        check(len(expected.split()) == 15, "varnex-calc printed no 15 values")
        # The result is announced where a screen reader hears it without moving there.
        check(browser.evaluate("document.getElementById('status').getAttribute('aria-live')") == "polite",
              "the status line is no live region")
        browser.wait_until("document.getElementById('status').textContent !== ''")
        said = browser.evaluate("document.getElementById('status').textContent")
        check(said == "Calculated: 15 influences, and the hierarchical solution below.", f"the status says {said!r}")

        # A wrong entry: the message as varnex-calc gives it, the field focused, the entry selected.
        wrong = pattern.replace(".74\t.00", ".74\tO.00", 1)
        replace_text(browser, "pattern", wrong)
        browser.click("#calculate")
        browser.wait_until("document.getElementById('message').textContent !== ''")
        expected_message = varnex_calc(calc, work, wrong, loadings).stderr.decode().strip().removeprefix("varnex-calc: ")
        shown = browser.evaluate("document.getElementById('message').textContent")
        check(shown == expected_message, f"the message is {shown!r}, not {expected_message!r}")
        check(browser.evaluate("document.activeElement.id") == "pattern", "the pattern's field has no focus")
        selection = browser.evaluate("(() => { const p = document.getElementById('pattern');"
                                     "return p.value.substring(p.selectionStart, p.selectionEnd); })()")
        check(selection == "O.00", f"the selection is {selection!r}, not the wrong entry")
        # Nothing of the earlier result is left to be copied or downloaded as the current one.
        check(value(browser, "influence") == "", "the earlier influences stay beside the message")
        check(browser.evaluate("document.getElementById('copy').disabled"), "Copy stays enabled")
        check(browser.evaluate("document.getElementById('solution').hidden"), "the earlier solution stays")

        # A count pasted is refused whole, never cut: "100" does not become "10".
        refused = browser.evaluate("(() => { const field = document.getElementById('factors'); field.select();"
                                   "const event = new InputEvent('beforeinput', {inputType: 'insertFromPaste',"
                                   "data: '100', cancelable: true}); field.dispatchEvent(event);"
                                   "return event.defaultPrevented; })()")
        check(refused, "a pasted count of 100 was taken")
        browser.wait_until("document.getElementById('message').textContent.includes('\"100\" was not entered')")

        # A paste with a line longer than any row is refused, as in the calculator.
        browser.evaluate("(() => { const data = new DataTransfer(); data.setData('text/plain', '1 '.repeat(40000));"
                         "document.getElementById('pattern').dispatchEvent("
                         "new ClipboardEvent('paste', {clipboardData: data, cancelable: true})); })()")
        browser.wait_until("document.getElementById('message').textContent.startsWith('This text has a line of 80000')")

        # Corrected, calculated by the button, and the report downloaded: varnex-calc's bytes.
        replace_text(browser, "pattern", pattern)
        browser.click("#calculate")
        browser.wait_until("!document.getElementById('solution').hidden && document.getElementById('message').textContent === ''")
        check(browser.evaluate("document.querySelectorAll('#tables table').length") == 3, "the solution's tables")
        browser.click("#download-report")
        begun = browser.wait_for_event("Browser.downloadWillBegin")
        browser.wait_for_event("Browser.downloadProgress",
                               lambda event: event["guid"] == begun["guid"] and event["state"] == "completed")
        check(begun["suggestedFilename"] == "varnex-report.html", f"the report is named {begun['suggestedFilename']}")
        report = varnex_calc(calc, work, pattern, loadings, "--report", "-").stdout
        check((work / begun["guid"]).read_bytes() == report, "the downloaded report differs from varnex-calc's")

        # A loading above 1: the influences, and the missing solution announced with its reason.
        replace_text(browser, "loadings", loadings.replace("1.00", "1.2", 1))
        browser.click("#calculate")
        browser.wait_until("document.getElementById('status').textContent.includes('No hierarchical')")
        said = browser.evaluate("document.getElementById('status').textContent")
        check(said == "Calculated: 15 influences. No hierarchical solution: a second-order loading is above 1.",
              f"the status says {said!r}")

        from_correlations(browser, calc, work, (Path(__file__).resolve().parent.parent / "fixtures" / "correlations"
                                                / "thurstone.txt").read_text())
        checked_against_paper(browser, calc, work, arguments.screenshots)

        if arguments.screenshots:
            screenshot(browser, arguments.screenshots / "page-light.png", dark=False)
            screenshot(browser, arguments.screenshots / "page-dark.png", dark=True)
        browser.send("Emulation.setEmulatedMedia", features=[{"name": "prefers-color-scheme", "value": "dark"}])
        check(browser.evaluate("getComputedStyle(document.body).backgroundColor") != "rgb(250, 250, 250)",
              "the page ignores a dark colour scheme")

        # Nothing requested but the page itself and the downloaded report (a blob of the page's own).
        requested = [event["params"]["request"]["url"] for event in browser.events
                     if event.get("method") == "Network.requestWillBeSent"]
        foreign = [url for url in requested if url != page.as_uri() and not url.startswith(("blob:", "data:"))]
        check(not foreign, f"the page requested {foreign}")
        errors = [event["params"] for event in browser.events if event.get("method") == "Runtime.exceptionThrown"]
        check(not errors, f"the page's script failed: {errors}")

        printed_and_narrow(browser)
        kept_and_files(browser, work)

        # A browser without DecompressionStream is told what the page needs, not left waiting.
        browser.send("Page.addScriptToEvaluateOnNewDocument", source="delete window.DecompressionStream;")
        browser.send("Page.reload")
        browser.wait_until("document.getElementById('message').textContent.startsWith('This browser cannot run')")


if __name__ == "__main__":
    sys.exit(main())
