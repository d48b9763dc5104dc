#!/usr/bin/env python3
"""Finds the file-local names that two files of one unity unit both define.

A unity build compiles a folder's files as one translation unit. A name that two of them define
in an anonymous namespace (or as a static at namespace scope) is then one scope's name twice: the
same declaration twice fails to compile, but two functions of the same name with different
parameters quietly become overloads, and a call in the second file can then reach the first
file's function. This finds both before the compiler does, from the sources.

Usage: unity_clashes.py UNIT=FILE[,FILE...] ...
Prints each clash (the name and the files defining it) and exits 1 when there is one.
"""
import re
import sys

IDENT = re.compile(r"[A-Za-z_]\w*")


def blank(source):
    """The source with comments, string and character literals and preprocessor lines blanked
    (newlines kept), so braces and semicolons in them do not count."""
    out = []
    i, n = 0, len(source)
    line_start = True
    while i < n:
        c = source[i]
        if line_start and c == "#":
            # A preprocessor line, with its continuations.
            while i < n and source[i] != "\n":
                if source[i] == "\\" and i + 1 < n and source[i + 1] == "\n":
                    i += 1
                    out.append("\n")
                i += 1
            continue
        if c == "/" and source.startswith("//", i):
            while i < n and source[i] != "\n":
                i += 1
            continue
        if c == "/" and source.startswith("/*", i):
            end = source.find("*/", i + 2)
            end = n if end < 0 else end + 2
            out.append("\n" * source.count("\n", i, end))
            i = end
            continue
        raw = re.match(r'(?:u8|[uUL])?R"([^(\s]*)\(', source[i:i + 24])
        if raw and (i == 0 or not (source[i - 1].isalnum() or source[i - 1] == "_")):
            close = ")" + raw.group(1) + '"'
            end = source.find(close, i + raw.end())
            end = n if end < 0 else end + len(close)
            out.append('""' + "\n" * source.count("\n", i, end))
            i = end
            continue
        if c in "\"'":
            if c == "'" and i > 0 and source[i - 1].isalnum():
                out.append(" ")  # a digit separator, as in 1'000
                i += 1
                continue
            j = i + 1
            while j < n and source[j] != c and source[j] != "\n":
                j += 2 if source[j] == "\\" else 1
            out.append(c + c)
            i = j + 1
            continue
        out.append(c)
        line_start = c == "\n" or (line_start and c in " \t")
        i += 1
    return "".join(out)


def head_name(head):
    """The name a definition's head (the text before its `{`) defines, or None."""
    head = " ".join(head.split())
    head = re.sub(r"^template\s*<.*?>\s*", "", head)
    if not head or head.startswith(("namespace", "extern")):
        return None
    kind = re.match(r"(?:typedef\s+)?(?:struct|class|union|enum(?:\s+class|\s+struct)?)\s+(\w+)", head)
    if kind:
        return kind.group(1)
    op = re.search(r"\boperator\s*([^\s(]+|\(\))\s*\(", head)
    if op:
        return "operator" + op.group(1)
    if "=" in head.split("(", 1)[0]:  # a variable whose initializer holds braces, as a lambda
        names = IDENT.findall(head.split("=", 1)[0])
        return names[-1] if names else None
    depth = 0
    for k, ch in enumerate(head):
        if ch == "<":
            depth += 1
        elif ch == ">":
            depth = max(0, depth - 1)
        elif ch == "(" and depth == 0:
            name = re.search(r"(\w+)\s*$", head[:k])
            return name.group(1) if name else None
    names = IDENT.findall(head)  # a variable initialized with braces: `Color kGround{...}`
    return names[-1] if names else None


def using_name(stmt):
    """The name a using-declaration (`using a::b::Name;`) brings in, or None."""
    named = re.fullmatch(r"using\s+(?:typename\s+)?[\w:]*::(\w+)", " ".join(stmt.split()))
    return named.group(1) if named else None


def statement_name(stmt):
    """The variable or alias a declaration ending in `;` defines, or None (a using-declaration,
    a forward declaration, a function's declaration)."""
    stmt = " ".join(stmt.split())
    if not stmt or stmt.startswith(("using namespace", "namespace", "template", "extern", "friend")):
        return None
    alias = re.match(r"using\s+(\w+)\s*=", stmt)
    if alias:
        return alias.group(1)
    if stmt.startswith("using") or re.match(r"(?:struct|class|union|enum)\b[^=]*$", stmt):
        return None
    if "=" in stmt:
        names = IDENT.findall(stmt.split("=", 1)[0])
        return names[-1] if names else None
    if "(" in stmt:
        return None
    names = IDENT.findall(re.sub(r"\[.*?\]", "", stmt))
    return names[-1] if len(names) >= 2 else None


# Names that are meant to be overloaded by type, one overload per file: GoogleTest's printer hook
# and the operators. Macros (all capitals: TEST, TEST_F, ...) define names of their own.
OVERLOADED_BY_TYPE = re.compile(r"PrintTo|operator\W.*|[A-Z][A-Z0-9_]*")


def local_names(path):
    """(namespace path, name, how) of each name the file defines with internal linkage ("defines")
    or brings in with a using-declaration at namespace scope ("uses")."""
    text = blank(open(path, encoding="utf-8").read())
    found = set()

    def note(name, how):
        if name and not OVERLOADED_BY_TYPE.fullmatch(name):
            found.add((ns_path(), name, how))
    # Each open brace's scope: ("ns", name) for a namespace ("" for an anonymous one), ("link",)
    # for extern "C", ("other",) for a class, a function or an initializer.
    scopes = []
    stmt_start = 0

    def at_namespace_scope():
        return all(s[0] in ("ns", "link") for s in scopes)

    def anonymous():
        return any(s[0] == "ns" and s[1] == "" for s in scopes)

    def ns_path():
        # An anonymous namespace's names are found as the enclosing namespace's own.
        return "::".join(s[1] for s in scopes if s[0] == "ns" and s[1])

    for i, ch in enumerate(text):
        if ch not in "{};":
            continue
        if not at_namespace_scope():
            if ch == "{":
                scopes.append(("other",))
            elif ch == "}":
                scopes.pop()
                if at_namespace_scope():
                    stmt_start = i + 1
            continue
        head = text[stmt_start:i]
        flat = " ".join(head.split())
        if ch == "{":
            ns = re.fullmatch(r"(?:inline\s+)?namespace\s*([\w:]*)", flat)
            if ns:
                scopes.append(("ns", ns.group(1)))
            elif re.fullmatch(r'extern\s*""', flat):
                scopes.append(("link",))
            else:
                if anonymous() or flat.startswith("static "):
                    note(head_name(flat), "defines")
                scopes.append(("other",))
            stmt_start = i + 1
        elif ch == "}":
            if scopes:
                scopes.pop()
            stmt_start = i + 1
        else:  # ";"
            if anonymous() or flat.startswith("static "):
                note(statement_name(flat), "defines")
            note(using_name(flat), "uses")
            stmt_start = i + 1
    return found


def clashes_in(unit, paths):
    """One line for each name that two of the files define, or that one defines and another brings
    in with a using-declaration; the same using-declaration in two files is harmless."""
    owners = {}
    for path in paths:
        for ns, name, how in local_names(path):
            owners.setdefault((ns, name), []).append((path, how))
    lines = []
    for (ns, name), seen in sorted(owners.items()):
        if len(seen) > 1 and any(how == "defines" for _, how in seen):
            where = ", ".join(f"{path} ({how})" for path, how in seen)
            lines.append(f"{unit}: {ns + '::' if ns else ''}{name}: {where}")
    return lines


def main(args):
    clashes = []
    for arg in args:
        unit, _, files = arg.partition("=")
        clashes += clashes_in(unit, [f for f in files.split(",") if f])
    for clash in clashes:
        print(clash)
    return 1 if clashes else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
