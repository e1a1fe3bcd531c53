#!/usr/bin/env python3
"""Writes support/mocks/Mock<Name>.h (a GoogleMock class per subsystem interface) and support/stubs/Stub<Name>.h
(a class per interface whose every operation does nothing and returns a zero value, for benchmarks and
hand-written fakes that override only what they need), plus the umbrella headers Mocks.h and Stubs.h.

Run from the repository root after an interface changes:  python3 tests/support/gen_mocks.py
Variadic operations (the printf-style ones) get a formatting override that forwards the finished text to a
mockable `<Name>Text(std::string)`.
"""
import re
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
INTERFACES = [
    ("core/IEngine.h", "IEngine"),
    ("core/ISystem.h", "ISystem"),
    ("core/IConsole.h", "IConsole"),
    ("fs/IFileSystem.h", "IFileSystem"),
    ("fs/IFileSystem.h", "IFile"),
    ("fs/IFileSystem.h", "IFileList"),
    ("game/objects/IFactoryHost.h", "IFactoryHost"),
    ("game/session/IGame.h", "IGame"),
    ("game/editor/IGameEdit.h", "IGameEdit"),
    ("script/IScript.h", "IScript"),
    ("ui/IUIManager.h", "IUIManager"),
    ("ui/UI.h", "UI"),
    ("ui/Widgets.h", "Text"),
    ("ui/Widgets.h", "Window"),
    ("ui/Widgets.h", "List"),
    ("ui/Widgets.h", "EditBox"),
    ("ui/Widgets.h", "Progress"),
    ("ui/Widgets.h", "ToolTip"),
    ("sound/ISound.h", "ISound"),
    ("render/Renderer.h", "Renderer"),
    ("render/resources/ResourceManager.h", "ResourceManager"),
    ("render/post/RenderConfig.h", "RenderConfig"),
    ("scene/SceneManager.h", "SceneManager"),
    ("scene/Model.h", "Model"),
    ("scene/Physics.h", "Physics"),
]
# Interfaces that inherit another's operations (the widget classes the UI's, the game the factory host's);
# their mocks must mock those too.
UI_BASE = ("ui/UI.h", "UI")
BASES = {"Text": [UI_BASE], "Window": [UI_BASE], "List": [UI_BASE], "EditBox": [UI_BASE], "Progress": [UI_BASE],
         "ToolTip": [UI_BASE], "IGame": [("game/objects/IFactoryHost.h", "IFactoryHost")]}


def class_body(text, name):
    m = re.search(r"class %s\b[^{;]*\{" % name, text)
    if not m:
        sys.exit("no class %s" % name)
    depth, i = 1, m.end()
    while depth:
        depth += {"{": 1, "}": -1}.get(text[i], 0)
        i += 1
    return text[m.end():i - 1]


def operations(body):
    body = re.sub(r"//[^\n]*", "", body)
    for m in re.finditer(r"virtual\s+([^;]*?)\s*=\s*0\s*;", body, re.S):
        decl = " ".join(m.group(1).split())
        decl = re.sub(r"\s*TH_PRINTF\([^)]*\)", "", decl)
        const = decl.endswith(" const")
        decl = decl[:-6] if const else decl
        head, args = decl.split("(", 1)
        args = args[: args.rfind(")")]
        parts = head.split()
        yield " ".join(parts[:-1]), parts[-1], args, const


def arg_types(args):
    if not args.strip():
        return []
    out = []
    for a in args.split(","):
        a = a.strip()
        if a == "...":
            out.append(a)
            continue
        arr = re.match(r"(.*?)(\w+)\s*\[\w*\]$", a)
        if arr:
            out.append(arr.group(1).strip() + "*")
            continue
        out.append(re.sub(r"\s*\b\w+$", "", a).strip())
    return out


def mock_lines(path, name):
    text = (ROOT / "src" / path).read_text()
    lines = []
    for ret, op, args, const in operations(class_body(text, name)):
        types = arg_types(args)
        quals = "(const, override)" if const else "(override)"
        if types and types[-1] == "...":
            fixed = types[:-1]
            params = ", ".join("%s a%d" % (t, i) for i, t in enumerate(fixed))
            lines.append("    %s %s(%s, ...) override {" % (ret, op, params))
            lines.append("        va_list args;")
            lines.append("        va_start(args, a%d);" % (len(fixed) - 1))
            lines.append("        std::string text = FormatV(a%d, args);" % (len(fixed) - 1))
            lines.append("        va_end(args);")
            call = "%sText(text)" % op
            lines.append("        %s%s;" % ("" if ret == "void" else "return ", call))
            lines.append("    }")
            lines.append("    MOCK_METHOD(%s, %sText, (const std::string&));" % (ret, op))
            continue
        ret_m = "(%s)" % ret if "," in ret else ret
        lines.append("    MOCK_METHOD(%s, %s, (%s), %s);" % (ret_m, op, ", ".join(types), quals))
    return lines


def stub_lines(path, name):
    text = (ROOT / "src" / path).read_text()
    lines = []
    for ret, op, args, const in operations(class_body(text, name)):
        types = arg_types(args)
        params = ", ".join("..." if t == "..." else t for t in types)
        c = " const" if const else ""
        if ret == "void":
            body = "{}"
        elif ret.endswith("&"):
            base = ret[:-1].replace("const ", "").strip()
            body = "{ static %s value{}; return value; }" % base
        else:
            body = "{ return {}; }"
        lines.append("    %s %s(%s)%s override %s" % (ret, op, params, c, body))
    return lines


def write_file(relative, lines):
    path = ROOT / "tests/support" / relative
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text("\n".join(lines) + "\n")


def class_lines(prefix, path, name, lines_of):
    out = ["class %s%s : public %s {" % (prefix, name, name), "public:"]
    for base_path, base in BASES.get(name, []):
        out += lines_of(base_path, base)
    out += lines_of(path, name)
    out.append("};")
    return out


def write_kind(folder, umbrella, prefix, preamble, extra_includes, lines_of, what):
    """One header per interface under support/<folder>/, and an umbrella header that includes them all.
    A test includes only the classes it fakes, so it compiles only those."""
    headers = []
    for path, name in INTERFACES:
        relative = "%s/%s%s.h" % (folder, prefix, name)
        headers.append(relative)
        out = ["// %s for %s. Generated by tests/support/gen_mocks.py; run it again after the" % (what, name),
               "// interface changes instead of editing by hand.", "#pragma once", ""] + preamble
        out.append('#include "%s"' % path)
        for base_path, _ in BASES.get(name, []):
            out.append('#include "%s"' % base_path)
        out += extra_includes + ["", "namespace th {", ""]
        out += class_lines(prefix, path, name, lines_of)
        out += ["", "} // namespace th"]
        write_file(relative, out)
    out = ["// %s for every subsystem interface, one header each under support/%s/. Generated by" % (what, folder),
           "// tests/support/gen_mocks.py. Prefer including only the headers a test needs.", "#pragma once", ""]
    out += ['#include "support/%s"' % h for h in headers]
    write_file(umbrella, out)


def main():
    write_kind("mocks", "Mocks.h", "Mock", ["#include <gmock/gmock.h>", "", "#include <cstdarg>",
                                           "#include <string>", ""],
               ['#include "support/Format.h"'], mock_lines, "GoogleMock class")
    write_kind("stubs", "Stubs.h", "Stub", [], [], stub_lines,
               "Do-nothing implementation (benchmarks and hand-written fakes override what they need)")


if __name__ == "__main__":
    main()
