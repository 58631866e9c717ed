#!/usr/bin/env python3
"""Writes the fuzzers' starting inputs into OUT/<harness>/: the model's data files and the requests of its
documented questions, the unit texts and expressions that the tests read, the units the questions use, the
action lines, JSON steps and sentences of docs/DESKTOP_AUTOMATION.md and the action tests, and the inputs
kept in fuzz/regressions/<harness>/.
Usage: fuzz/seeds.py ROOT OUT"""
import ast
import hashlib
import json
import pathlib
import re
import sys

root, out = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
seeds = {"json": set(), "units": set(), "eval": set(), "solve": set(), "actions": set()}

# The first string of each table row of a test file, and the strings handed to `call`.
ROW = re.compile(r'^\s*\{\s*"((?:[^"\\]|\\.)*)"', re.M)


def literals(path, pattern):
    found = set()
    for m in pattern.finditer(path.read_text(encoding="utf-8")):
        try:
            found.add(ast.literal_eval('"' + m.group(1) + '"'))
        except (SyntaxError, ValueError):
            pass
    return found


tests = root / "engine" / "tests"
seeds["eval"] |= literals(tests / "pyeval_test.cpp", ROW)
seeds["eval"] |= literals(tests / "pyeval_test.cpp", re.compile(r'pyeval(?:_line)?\("((?:[^"\\]|\\.)*)"\)'))
seeds["units"] |= literals(tests / "units_test.cpp", ROW)
seeds["units"] |= literals(tests / "units_test.cpp", re.compile(r'units_parse\("((?:[^"\\]|\\.)*)"\)'))

data = root / "model" / "data"
for path in sorted(data.rglob("*.json")):
    text = path.read_text(encoding="utf-8")
    seeds["json"].add(text)
    doc = json.loads(text)
    forms = doc.get("forms", []) if isinstance(doc, dict) else []
    for form in forms:
        if not isinstance(form, dict) or "key" not in form:
            continue
        for inputs in [form.get("inputs", {})] + [c.get("inputs", {}) for c in form.get("checks", [])]:
            request = json.dumps({"key": form["key"], "inputs": inputs}, ensure_ascii=False)
            seeds["solve"].add(request)
            seeds["json"].add(request)
            for value in inputs.values():
                if isinstance(value, str) and " " in value:
                    seeds["units"].add(value.split(" ", 1)[1])
                    seeds["eval"].add(repr(value))

# The action harness's first byte chooses its reader: 0 a text line, 1 a JSON step, 2 a sentence (the
# bits above pick the window snapshot). Seeds: the documentation's lines, code spans and JSON steps, the
# action tests' table rows, and the sentences of do and plan lines read against every snapshot.
TEXT, STEP, SENTENCE = 0, 1, 2
docs = (root / "docs" / "DESKTOP_AUTOMATION.md").read_text(encoding="utf-8")
lines = set(re.findall(r"`([^`\n]+)`", docs))
for block in re.findall(r"```text\n(.*?)```", docs, re.S):
    lines |= {line for line in block.splitlines() if line.strip()}
lines |= literals(root / "desktop" / "tests" / "action_parse_test.cpp", ROW)
snapshots = len([p for p in (root / "fuzz" / "snapshots").iterdir() if p.suffix == ".json"])
for line in lines:
    if line.lstrip().startswith("{"):
        seeds["actions"].add(chr(STEP) + line)
        continue
    seeds["actions"].add(chr(TEXT) + line)
    seeds["actions"].add(chr(STEP) + json.dumps(line))
    verb, _, rest = line.strip().partition(" ")
    if verb in ("do", "plan", "intent") and rest:
        for k in range(snapshots):
            seeds["actions"].add(chr(SENTENCE | (k << 2)) + rest)

# Inputs kept on purpose, one file each (fuzz/regressions/<harness>/), such as finds that were slow.
for harness in seeds:
    kept = root / "fuzz" / "regressions" / harness
    if kept.is_dir():
        seeds[harness] |= {path.read_text(encoding="utf-8") for path in sorted(kept.iterdir()) if path.is_file()}

for harness, items in seeds.items():
    folder = out / harness
    folder.mkdir(parents=True, exist_ok=True)
    for item in items:
        if not item:
            continue
        body = item.encode("utf-8")
        (folder / hashlib.sha1(body).hexdigest()).write_bytes(body)
    print(f"{harness}: {len(list(folder.iterdir()))} seeds")
