#!/usr/bin/env python3
"""Builds the English hyphenated word list that spelling and hyphenation read.

Words come from Debian's wamerican-large list (lower-case entries only); their
break points come from Debian's American English Liang patterns (hyphen-en-us).
The output is the stored "DCHYPH1" form: raw deflate of a header line and one
record per word (shared-prefix byte, rest of the hyphenated form, line feed).

usage: en_hyph_words.py WORDLIST PATTERNS OUTPUT
"""
import re
import sys
import zlib

LEFT_MIN, RIGHT_MIN = 2, 3


def allowed(word):
    return all(c == "'" or "a" <= c <= "z" or "\u00e0" <= c <= "\u00ff" for c in word)


def read_patterns(path):
    pats = {}
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    for line in lines[1:]:  # the first line names the character set
        line = line.strip()
        if not line or line.startswith("%") or re.match(r"^[A-Z]", line) or "/" in line:
            continue
        letters = re.sub(r"\d", "", line)
        values = [0] * (len(letters) + 1)
        k = 0
        for ch in line:
            if ch.isdigit():
                values[k] = int(ch)
            else:
                k += 1
        pats[letters] = values
    return pats


def hyphenate(word, pats, longest):
    w = "." + word + "."
    v = [0] * (len(w) + 1)
    for i in range(len(w)):
        for j in range(i + 1, min(len(w), i + longest) + 1):
            p = pats.get(w[i:j])
            if p:
                for k, x in enumerate(p):
                    if x > v[i + k]:
                        v[i + k] = x
    n = len(word)
    # v[k + 1] is the value of the gap before character k of the word
    return [k for k in range(LEFT_MIN, n - RIGHT_MIN + 1) if v[k + 1] % 2 == 1 and word[k - 1] != "'" and word[k] != "'"]


def main():
    wordlist, patterns, output = sys.argv[1:4]
    pats = read_patterns(patterns)
    longest = max(len(k) for k in pats)
    words = set()
    with open(wordlist, encoding="utf-8") as f:
        for line in f:
            w = line.strip()
            if w and w == w.lower() and allowed(w) and len(w) <= 60:
                words.add(w)
    body = bytearray(b"DCHYPH1\n")
    prev = b""
    for w in sorted(words, key=lambda s: s.encode("utf-8")):
        pts = set(hyphenate(w, pats, longest))
        form = "".join(("-" if i in pts else "") + c for i, c in enumerate(w)).encode("utf-8")
        p = 0
        while p < min(len(prev), len(form), 255) and prev[p] == form[p]:
            p += 1
        # never cut a record's shared part inside a multi-byte character
        while p > 0 and p < len(form) and (form[p] & 0xC0) == 0x80:
            p -= 1
        body += bytes([p]) + form[p:] + b"\n"
        prev = form
    c = zlib.compressobj(9, zlib.DEFLATED, -15)
    data = c.compress(bytes(body)) + c.flush()
    with open(output + ".tmp", "wb") as f:
        f.write(data)
    import os
    os.replace(output + ".tmp", output)


if __name__ == "__main__":
    main()
