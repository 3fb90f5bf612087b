#!/usr/bin/env python3
"""Builds the help book files of the program from book.txt.

    python3 data/help/make_help_book.py

writes, beside this script:
  GridHelp.tlq        the book grid (whole-grid file of the grid control)
  GridHelp_Index.tlq  the index grid
  HadrachaKvuzot.tlq  the context table: records of two little-endian
                      16-bit integers, help id and book row

Markup of book.txt (UTF-8), one source line at a time:
  # title          chapter heading: a "koteret" row, listed in the contents
  ## title         sub-heading: blue text
  @ 3000 4282      help ids whose context row is the next heading or line
  [label]          names the next heading or line for jumps
  -> label | text  a line that jumps to the row named label
  idx: entry       an index entry for the next heading or line (every
                   heading is in the index by itself)
  ! text           a paragraph in bold
  empty line       an empty row
  other lines      a paragraph; consecutive lines join and wrap into rows
Lines starting with "//" are comments.
"""
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
WRAP = 86          # characters per book row
COLS = 7
TEXT_WIDTH = 10400  # twips

CONTENTS_TITLE = "תוכן הענינים"
HEAD_ROW = "ספר הדרכה  -  שורה בקו תחתון היא קישור: לחץ עליה כדי לעבור לנושא"
INDEX_HEAD = "אינדכס  -  לחץ על נושא כדי לפתוח אותו בספר ההדרכה"

CHAPTER = {"font": "David", "size": "18", "bold": "1", "fore": "#800000"}
SUBHEAD = {"font": "David", "size": "14", "bold": "1", "fore": "#0000ff"}
LINK = {"underline": "1", "fore": "#008000"}
BOLD = {"bold": "1"}
TITLE = {"font": "David", "size": "20", "bold": "1", "fore": "#800000"}


def esc(s):
    return s.replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n").replace("\r", "\\r")


def wrap(text, width=WRAP):
    words = text.split()
    lines, cur = [], ""
    for w in words:
        if cur and len(cur) + 1 + len(w) > width:
            lines.append(cur)
            cur = w
        else:
            cur = w if not cur else cur + " " + w
    if cur:
        lines.append(cur)
    return lines


class Row:
    def __init__(self, text="", style=None, marker="", link="", target=None, height=None):
        self.text = text
        self.style = style or {}
        self.marker = marker
        self.link = link
        self.target = target  # label of a jump
        self.height = height
        self.labels = []
        self.contexts = []
        self.index = []


def parse(path):
    rows = []
    pending = {"labels": [], "contexts": [], "index": []}
    para = []
    chapters = []

    def attach(row):
        row.labels += pending["labels"]
        row.contexts += pending["contexts"]
        row.index += pending["index"]
        for k in pending:
            pending[k] = []
        rows.append(row)

    def flush():
        if not para:
            return
        text = " ".join(para)
        bold = text.startswith("! ")
        if bold:
            text = text[2:]
        for i, line in enumerate(wrap(text)):
            r = Row(line, BOLD if bold else None)
            if i == 0:
                attach(r)
            else:
                rows.append(r)
        para.clear()

    with open(path, encoding="utf-8") as f:
        for raw in f:
            line = raw.rstrip("\n").rstrip()
            if line.startswith("//"):
                continue
            if not line.strip():
                flush()
                rows.append(Row())
                continue
            s = line.strip()
            if s.startswith("# "):
                flush()
                r = Row(s[2:].strip(), CHAPTER, marker="koteret", height=480)
                r.index.append(s[2:].strip())
                label = "chapter%d" % (len(chapters) + 1)
                r.labels.append(label)
                chapters.append((s[2:].strip(), label))
                attach(r)
            elif s.startswith("## "):
                flush()
                r = Row(s[3:].strip(), SUBHEAD, height=400)
                r.index.append(s[3:].strip())
                attach(r)
            elif s.startswith("@"):
                flush()
                pending["contexts"] += [int(x) for x in s[1:].split()]
            elif s.startswith("[") and s.endswith("]"):
                flush()
                pending["labels"].append(s[1:-1].strip())
            elif s.startswith("idx:"):
                flush()
                pending["index"].append(s[4:].strip())
            elif s.startswith("->"):
                flush()
                label, text = s[2:].split("|", 1)
                attach(Row(text.strip(), LINK, link="2", target=label.strip()))
            else:
                para.append(s)
    flush()
    # No empty rows at the end, no runs of empty rows.
    out = []
    for r in rows:
        if not r.text and out and not out[-1].text and not (r.labels or r.contexts or r.index):
            continue
        out.append(r)
    while out and not out[-1].text:
        out.pop()
    return out, chapters


def build(path):
    body, chapters = parse(path)
    rows = [Row(HEAD_ROW, {"bold": "1"})]
    rows.append(Row(CONTENTS_TITLE, TITLE, marker="tochen", height=520))
    for i, (title, label) in enumerate(chapters, 1):
        rows.append(Row("%d.  %s" % (i, title), {"size": "12", **LINK}, marker="tochen", link="2", target=label))
    rows.append(Row("", marker="softochen"))
    while body and not body[0].text and not body[0].labels:
        body.pop(0)
    rows += body

    labels = {}
    for n, r in enumerate(rows):
        for l in r.labels:
            if l in labels:
                sys.exit("label %s twice" % l)
            labels[l] = n
    for r in rows:
        if r.link == "2":
            if r.target not in labels:
                sys.exit("no label %s" % r.target)
    contexts = []
    for n, r in enumerate(rows):
        for c in r.contexts:
            contexts.append((c, n))
    index = [(CONTENTS_TITLE, 1)]
    for n, r in enumerate(rows):
        for e in r.index:
            index.append((e, n))
    head, rest = index[0], sorted(set(index[1:]), key=lambda e: (e[0], e[1]))
    return rows, labels, contexts, [head] + rest


def grid_file(rows, cols, widths, hidden, props):
    out = ["KEMGRID\t1"]
    g = ["G", "rows=%d" % len(rows), "cols=%d" % cols, "fixedrows=1", "fixedcols=0"]
    g += ["%s=%s" % kv for kv in props]
    out.append("\t".join(g))
    for c in range(cols):
        rec = ["C", str(c)]
        if c in widths:
            rec.append("width=%d" % widths[c])
        if c in hidden:
            rec.append("hidden=1")
        out.append("\t".join(rec))
    for n, cells, style, height in rows:
        if height:
            out.append("R\t%d\theight=%d" % (n, height))
        if any(cells):
            out.append("\t".join(["T", str(n)] + [esc(x) for x in cells]))
        if style:
            out.append("\t".join(["S", str(n), "0"] + ["%s=%s" % (k, esc(v)) for k, v in style.items()]))
    out.append("END\t%d" % (len(out) - 1))
    return ("\n".join(out) + "\n").encode("utf-8")


GRID_PROPS = [("back", "#ffffff"), ("fore", "#000000"), ("backfixed", "#ffffc0"), ("forefixed", "#000080"),
              ("backsel", "#d8e8ff"), ("foresel", "#000000"), ("gridcolor", "#ffffff"),
              ("gridcolorfixed", "#c0c0c0"), ("font", "Arial"), ("fontsize", "11"), ("rowheight", "330")]


def main():
    rows, labels, contexts, index = build(os.path.join(HERE, "book.txt"))
    book = []
    for n, r in enumerate(rows):
        cells = [""] * COLS
        cells[0] = r.text
        cells[1] = r.link
        if r.link == "2":
            cells[5] = str(labels[r.target])
        cells[6] = r.marker
        book.append((n, cells, r.style, r.height))
    with open(os.path.join(HERE, "GridHelp.tlq"), "wb") as f:
        f.write(grid_file(book, COLS, {0: TEXT_WIDTH}, set(range(1, COLS)), GRID_PROPS))

    idx = [(0, [INDEX_HEAD, ""], {"bold": "1"}, None)]
    for n, (text, row) in enumerate(index, 1):
        idx.append((n, [text, str(row)], None, None))
    with open(os.path.join(HERE, "GridHelp_Index.tlq"), "wb") as f:
        f.write(grid_file(idx, 2, {0: TEXT_WIDTH}, {1}, GRID_PROPS))

    with open(os.path.join(HERE, "HadrachaKvuzot.tlq"), "wb") as f:
        for cid, row in contexts:
            f.write(struct.pack("<hh", cid, row))
    print("%d rows, %d index entries, %d context ids" % (len(rows), len(index), len(contexts)))


if __name__ == "__main__":
    main()
