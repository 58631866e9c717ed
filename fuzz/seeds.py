#!/usr/bin/env python3
"""Writes the fuzzers' starting inputs into OUT/<harness>/: the model's data files and the requests of its
documented questions, the unit texts and expressions that the tests read, the units the questions use, and
the inputs kept in fuzz/regressions/<harness>/.
Usage: fuzz/seeds.py ROOT OUT"""
import ast
import hashlib
import json
import pathlib
import re
import sys

root, out = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
seeds = {"json": set(), "units": set(), "eval": set(), "solve": set()}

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
