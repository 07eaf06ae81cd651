#!/usr/bin/env python3
"""Fails when engine code calls a callback it keeps in place rather than through a copy.

A kept callback may replace or clear the very member it runs from (a check that sets another
check, a selector that hands its action another target), which destroys the function and what
it captured, or lets go of its target, while the call goes on. So a kept std::function runs
through callCopy (engine/foundation/CallbackGuards.h), which calls a copy in a call-out scope,
and a kept target and member function pair through callSelector, which copies both, holds the
target and opens the scope.

What the check reads as kept: a std::function member (its type written out, or a name that
stands for one: a `using` or `typedef` of a std::function) declared in a header, or in a source
file with the member suffix `_`; and a pair of members called as `(target_->*selector_)(...)`.
A call of such a member by name, `member(...)`, `x.member(...)` or `x->member(...)`, anywhere
under engine/, is a call in place unless it is callCopy's or callSelector's own argument.
Usage: check_kept_callbacks.py [REPOSITORY]
"""
import os
import re
import sys

SOURCE_ENDINGS = (".h", ".cpp")
# The guards themselves call what they are handed.
GUARDS = os.path.join("engine", "foundation", "CallbackGuards.h")

FUNCTION_TYPE = r"std::function<(?:[^<>]|<(?:[^<>]|<[^<>]*>)*>)*>"
ALIAS_USING = re.compile(r"\busing\s+(\w+)\s*=\s*(?:const\s+)?" + FUNCTION_TYPE)
ALIAS_TYPEDEF = re.compile(r"\btypedef\s+" + FUNCTION_TYPE + r"\s+(\w+)\s*;")
# A declaration of a data member (or a local, told apart by the rules above): the type, the
# name, then the end of the declaration or its initialiser. Parameters end in `,` or `)`.
DECLARATION = r"(?:^|[;{}(]|\s)(?:const\s+)?TYPE\s+(\w+)\s*(?:;|=[^=]|\{)"
SELECTOR_CALL = re.compile(r"\(\s*([\w.>-]*?\w+_)\s*->\*\s*([\w.>-]*?\w+_)\s*\)\s*\(")
COMMENT = re.compile(r"//[^\n]*|/\*.*?\*/", re.DOTALL)
STRING = re.compile(r'"(?:\\.|[^"\\])*"')


def sources(root):
    for folder, _, names in os.walk(os.path.join(root, "engine")):
        for name in sorted(names):
            if name.endswith(SOURCE_ENDINGS):
                path = os.path.join(folder, name)
                yield os.path.relpath(path, root), path


def code_of(path):
    with open(path, encoding="utf-8", errors="replace") as handle:
        text = handle.read()
    # Comments and strings say nothing about calls; blanked, keeping the line numbers.
    blank = lambda match: re.sub(r"[^\n]", " ", match.group(0))
    return STRING.sub(blank, COMMENT.sub(blank, text))


# Kept callbacks that run where a copy would not help, each with why.
LEFT_IN_PLACE = {
    # The sound engine's own probes and listeners run on its threads, where nothing defers
    # (DeferredRelease.h): a call-out scope there would keep what they let go of forever.
    "engine/audio/": "runs on the sound engine's threads",
    # A task taken out of the queue, run on the pool's own thread.
    "engine/foundation/AsyncTaskPool.cpp": "the pool's own thread",
    # Set once by the platform and called under the queue's lock from any thread.
    "engine/foundation/MainThreadQueue.cpp": "the platform's wake, under the queue's lock",
    # The font code's own steps, set by the engine for one glyph run and never by a caller:
    # called once per glyph, where a copy would cost the text's layout.
    "engine/scene/FontAtlasPacker.cpp": "the atlas's own page steps",
    "engine/scene/FtfGlyphDecoder.cpp": "the face's own glyph locator",
}

# A name that is also a method's (a widget's onTouchBegan beside a listener's member) cannot
# be told apart by reading: x->name(...) may call either, so the name is left out.
METHOD = re.compile(r"^[ \t]*(?:virtual[ \t]+)?(?:[\w:<>*&]+[ \t]+)+[*&]?(\w+)[ \t]*\(", re.MULTILINE)


def kept_callbacks(files):
    aliases = set()
    for _, code in files:
        aliases.update(ALIAS_USING.findall(code))
        aliases.update(ALIAS_TYPEDEF.findall(code))
    types = [FUNCTION_TYPE] + [r"(?:\w+::)*" + re.escape(alias) for alias in sorted(aliases)]
    declaration = re.compile("|".join(DECLARATION.replace("TYPE", t) for t in types), re.MULTILINE)
    members = set()
    for relative, code in files:
        for match in declaration.finditer(code):
            name = next(group for group in match.groups() if group)
            if relative.endswith(".h") or name.endswith("_"):
                members.add(name)
    methods = set()
    for relative, code in files:
        if relative.endswith(".h"):
            methods.update(METHOD.findall(code))
    return members - methods


def initialises(code, paren):
    """Whether the parenthesis opens a member's initialiser in a constructor's list: what follows
    its closing parenthesis is the next initialiser or the constructor's body."""
    depth = 0
    for index in range(paren, len(code)):
        if code[index] == "(":
            depth += 1
        elif code[index] == ")":
            depth -= 1
            if depth == 0:
                rest = code[index + 1:index + 200].lstrip()
                return rest.startswith(",") or rest.startswith("{")
    return False


def calls_in_place(relative, code, members):
    problems = []
    if relative == GUARDS or not members:
        return problems
    if any(relative.startswith(place) for place in LEFT_IN_PLACE):
        return problems
    call = re.compile(r"(?<![\w:~])(" + "|".join(sorted(members)) + r")\s*\(")
    for match in call.finditer(code):
        before = code[:match.start()]
        # A declaration or definition of a function of that name, not a call: a type before
        # the name, or a class's name.
        if re.search(r"(?:[\w>&*]\s+|::)$", before) and not re.search(
                r"\b(?:return|else|do|co_return|throw)\s+$", before):
            continue
        if initialises(code, match.end() - 1):
            continue
        before = before.rstrip()
        # A bare name calls a member only from the class's own code, where members end in `_`;
        # elsewhere it is a method, a parameter or a local of that name.
        qualified = re.search(r"(?:\.|->)$", before)
        if not qualified and not match.group(1).endswith("_"):
            continue
        # callCopy(member, ...), callCopy(x->member, ...), callSelector(...).
        head = re.search(r"(call(?:Copy|Selector))\s*\(\s*(?:[\w\[\]]+\s*(?:\.|->)\s*)*$",
                         before)
        if head:
            continue
        line = code.count("\n", 0, match.start()) + 1
        problems.append(f"{relative}:{line}: calls the kept callback {match.group(1)} in place; "
                        "run it through callCopy")
    for match in SELECTOR_CALL.finditer(code):
        line = code.count("\n", 0, match.start()) + 1
        problems.append(f"{relative}:{line}: calls the kept target and selector "
                        f"{match.group(1)} and {match.group(2)} in place; run them through "
                        "callSelector")
    return problems


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..",
                                                              "..")
    files = [(relative, code_of(path)) for relative, path in sources(root)]
    members = kept_callbacks(files)
    problems = []
    for relative, code in files:
        problems.extend(calls_in_place(relative, code, members))
    for problem in problems:
        print(problem)
    if problems:
        print(f"{len(problems)} kept callbacks called in place")
        return 1
    print(f"{len(members)} kept callbacks, none called in place")
    return 0


if __name__ == "__main__":
    sys.exit(main())
