#!/usr/bin/python3
"""Writes the spreadsheet fixtures that the formats tests read.

Needs Debian's python3-openpyxl, python3-odf and python3-xlwt; none of them
is a build or test dependency: the tests read the committed files.
    people.xlsx   openpyxl: shared strings, numbers, dates, booleans, a chart sheet
    people.ods    odfpy: typed cells, repeated and covered cells, annotations
    people.xls    xlwt: BIFF8 numbers, labels, date formats, a hidden sheet
"""
import datetime
import os
import sys

here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "libs", "formats", "tests", "data")


def xlsx(path):
    import openpyxl
    from openpyxl.chart import BarChart, Reference

    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "People"
    ws.append(["Name", "Age", "Joined", "Score", "Active"])
    ws.append(["Ann", 34, datetime.date(2023, 3, 15), 3.5, True])
    ws.append(["Bob", None, datetime.datetime(2023, 3, 15, 12, 0), 0.1 + 0.2, False])
    ws["A5"] = "  spaced  "
    ws["C5"] = "Ann"
    ws["B2"].number_format = "0"
    ws["C2"].number_format = "yyyy-mm-dd"
    ws["C3"].number_format = "yyyy-mm-dd hh:mm"
    chart = wb.create_chartsheet("Chart")
    bar = BarChart()
    bar.add_data(Reference(ws, min_col=2, min_row=1, max_row=3), titles_from_data=True)
    chart.add_chart(bar)
    second = wb.create_sheet("Second")
    second["B1"] = "x"
    wb.save(path)


def ods(path):
    from odf.opendocument import OpenDocumentSpreadsheet
    from odf.office import Annotation
    from odf.table import Table, TableRow, TableCell, CoveredTableCell
    from odf.text import P, S

    doc = OpenDocumentSpreadsheet()
    t = Table(name="Data")

    def row(*cells, repeat=None):
        r = TableRow() if repeat is None else TableRow(numberrowsrepeated=repeat)
        for c in cells:
            r.addElement(c)
        t.addElement(r)

    def text(s, **kw):
        c = TableCell(valuetype="string", **kw)
        c.addElement(P(text=s))
        return c

    row(text("Name"), text("Value"), text("When"))
    row(text("a"), TableCell(numbercolumnsrepeated=2), text("b"))
    f = TableCell(valuetype="float", value="3")
    f.addElement(P(text="3"))
    pct = TableCell(valuetype="percentage", value="0.1")
    pct.addElement(P(text="10%"))
    d = TableCell(valuetype="date", datevalue="2023-03-15T00:00:00")
    d.addElement(P(text="15/03/23"))
    row(f, pct, d)
    tm = TableCell(valuetype="time", timevalue="PT14H30M00S")
    tm.addElement(P(text="14:30"))
    b = TableCell(valuetype="boolean", booleanvalue="true")
    b.addElement(P(text="TRUE"))
    two = TableCell(valuetype="string")
    two.addElement(P(text="line one"))
    p = P(text="a")
    p.addElement(S(c=3))
    p.addText("b")
    two.addElement(p)
    row(tm, b, two)
    note = TableCell(valuetype="string")
    a = Annotation()
    a.addElement(P(text="hidden note"))
    note.addElement(a)
    note.addElement(P(text="shown"))
    covered = CoveredTableCell()
    covered.addElement(P(text="covered"))
    row(note, covered, text("x", numbercolumnsrepeated=2))
    row(TableCell(), repeat=1048576)
    doc.spreadsheet.addElement(t)
    t2 = Table(name="Other")
    r = TableRow()
    r.addElement(text("y"))
    t2.addElement(r)
    doc.spreadsheet.addElement(t2)
    doc.save(path)


def xls(path):
    import xlwt

    wb = xlwt.Workbook()
    ws = wb.add_sheet("Numbers")
    date = xlwt.easyxf(num_format_str="YYYY-MM-DD")
    stamp = xlwt.easyxf(num_format_str="YYYY-MM-DD HH:MM")
    ws.write(0, 0, "Label")
    ws.write(0, 1, "Value")
    ws.write(1, 0, "int")
    ws.write(1, 1, 42)
    ws.write(2, 0, "float")
    ws.write(2, 1, 0.1 + 0.2)
    ws.write(3, 0, "date")
    ws.write(3, 1, datetime.date(2023, 3, 15), date)
    ws.write(4, 0, "stamp")
    ws.write(4, 1, datetime.datetime(2023, 3, 15, 12, 0), stamp)
    ws.write(5, 0, "bool")
    ws.write(5, 1, True)
    ws.write(7, 3, "far")
    hidden = wb.add_sheet("Hidden")
    hidden.visibility = 1
    hidden.write(0, 0, "\u0645\u0631\u062d\u0628\u0627")
    wb.save(path)


if __name__ == "__main__":
    os.makedirs(here, exist_ok=True)
    xlsx(os.path.join(here, "people.xlsx"))
    ods(os.path.join(here, "people.ods"))
    xls(os.path.join(here, "people.xls"))
    sys.exit(0)
