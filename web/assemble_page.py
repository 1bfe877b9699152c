#!/usr/bin/env python3
"""Writes Varnex's page: one HTML file with the style, the engine's module and its WebAssembly
(compressed), the page's script, the help text and its worked example inlined, so that the file
works on its own, offline, from file://."""

import argparse
import base64
import html
import json
import re
import sys
import zlib
from pathlib import Path


def worked_example(help_text: str) -> dict:
    """The help's worked example: the two matrices under their headings, the counts from their shape."""
    def block(heading: str) -> str:
        match = re.search(re.escape(heading) + r"\n((?:[^\n]+\n)+)", help_text)
        if not match:
            sys.exit(f"assemble_page: the help text has no block under '{heading}'")
        return match.group(1)

    pattern = block("The first-order pattern matrix (P1):")
    loadings = block("The second-order pattern matrix (P2):")
    rows = pattern.splitlines()
    return {
        "variables": str(len(rows)),
        "factors": str(len(rows[0].split())),
        "pattern": pattern,
        "loadings": loadings,
    }


def help_html(help_text: str) -> str:
    """The help as HTML: a heading where a line without a sentence's end opens a block, the lines
    set out with spaces or tabs (the diagram, the matrices) and the lines of numbers as
    preformatted text, a rule for a line of stars, and every other line as a paragraph."""
    parts = []
    for block in re.split(r"\n(?:[ \t]*\n)+", help_text.strip("\n")):
        preformatted = []
        for index, line in enumerate(block.split("\n")):
            if "\t" in line or line.startswith(" ") or "   " in line or re.fullmatch(r"[\d.\s-]+", line):
                preformatted.append(html.escape(line))
                continue
            if preformatted:
                parts.append("<pre>" + "\n".join(preformatted) + "</pre>")
                preformatted = []
            if re.fullmatch(r"\*+", line.strip()):
                parts.append("<hr>")
            elif index == 0 and len(line) < 60 and not re.search(r"[.:;,)]$", line.rstrip()):
                parts.append(f"<h3>{html.escape(line.strip())}</h3>")
            elif line.strip():
                parts.append(f"<p>{html.escape(line.strip())}</p>")
        if preformatted:
            parts.append("<pre>" + "\n".join(preformatted) + "</pre>")
    return "\n".join(parts)


def compressed(wasm: bytes) -> str:
    """The WebAssembly as the page holds it: zlib's format at its best compression, in base64, for
    the browser's DecompressionStream('deflate')."""
    return base64.b64encode(zlib.compress(wasm, 9)).decode("ascii")


def inline_script(text: str, name: str) -> str:
    # Inside <script>, only "</script" (or an HTML comment opening) would end or change the script.
    if re.search(r"</script|<!--", text, re.IGNORECASE):
        sys.exit(f"assemble_page: {name} holds text that would end an inline script")
    return text


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__)
    for option in ("template", "style", "script", "module", "wasm", "help-text", "output"):
        parser.add_argument("--" + option, type=Path, required=True)
    parser.add_argument("--version", required=True)
    arguments = parser.parse_args()

    read = lambda path: path.read_text(encoding="utf-8")
    help_text = read(arguments.help_text)
    example = json.dumps(worked_example(help_text)).replace("</", "<\\/")
    page = read(arguments.template)
    replacements = {
        "/*STYLE*/": read(arguments.style),
        "/*MODULE*/": inline_script(read(arguments.module), "the module"),
        "/*ENGINE*/": compressed(arguments.wasm.read_bytes()),
        "/*EXAMPLE*/": example,
        "/*HELP*/": help_html(help_text),
        "/*SCRIPT*/": inline_script(read(arguments.script), "the script"),
        "/*VERSION*/": arguments.version,
    }
    for placeholder in replacements:
        if page.count(placeholder) != 1:
            sys.exit(f"assemble_page: the template must hold {placeholder} once")
    # In one pass, so that nothing inserted is taken for a placeholder.
    page = re.sub("|".join(re.escape(p) for p in replacements), lambda match: replacements[match.group(0)], page)
    arguments.output.write_text(page, encoding="utf-8")
    print(f"assemble_page: {arguments.output} ({len(page.encode('utf-8')) // 1024} KiB)")


if __name__ == "__main__":
    main()
