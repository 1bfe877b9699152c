#!/usr/bin/env python3
"""Writes Varnex's page: one HTML file with the style, the engine's module (WebAssembly inlined)
and the page's script inlined, and the worked example of the help text, so that the file works
on its own, offline, from file://."""

import argparse
import json
import re
import sys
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


def inline_script(text: str, name: str) -> str:
    # Inside <script>, only "</script" (or an HTML comment opening) would end or change the script.
    if re.search(r"</script|<!--", text, re.IGNORECASE):
        sys.exit(f"assemble_page: {name} holds text that would end an inline script")
    return text


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__)
    for option in ("template", "style", "script", "module", "help-text", "output"):
        parser.add_argument("--" + option, type=Path, required=True)
    parser.add_argument("--version", required=True)
    arguments = parser.parse_args()

    read = lambda path: path.read_text(encoding="utf-8")
    example = json.dumps(worked_example(read(arguments.help_text))).replace("</", "<\\/")
    page = read(arguments.template)
    replacements = {
        "/*STYLE*/": read(arguments.style),
        "/*MODULE*/": inline_script(read(arguments.module), "the module"),
        "/*EXAMPLE*/": example,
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
