#!/usr/bin/python3
"""Reads a workbook's sheet (the first, or the one named by the second argument) with openpyxl,
as a spreadsheet program would, and prints its cells, column widths, margins, page setup, frozen
panes and the workbook's sheet names as JSON. Exits 1 with the reader's complaint
when the file is no valid workbook (a number written "1,5", say)."""
import json
import sys

import openpyxl


def main(path, sheet_name=None):
    try:
        workbook = openpyxl.load_workbook(path)
        sheet = workbook[sheet_name] if sheet_name else workbook.worksheets[0]
        cells = {}
        for row in sheet.iter_rows():
            for cell in row:
                if cell.value is None:
                    continue
                cells[cell.coordinate] = {
                    "number": isinstance(cell.value, (int, float)),
                    "value": cell.value,
                    "format": cell.number_format,
                }
        widths = {letter: dim.width for letter, dim in sheet.column_dimensions.items()}
        margins = sheet.page_margins
        result = {
            "cells": cells,
            "widths": widths,
            "margins": {"left": margins.left, "right": margins.right, "top": margins.top,
                        "bottom": margins.bottom, "header": margins.header,
                        "footer": margins.footer},
            "paper": int(sheet.page_setup.paperSize or 0),
            "orientation": sheet.page_setup.orientation,
            "freeze": sheet.freeze_panes,
            "sheets": workbook.sheetnames,
        }
    except Exception as error:  # the reader's own complaint is the test's message
        print(f"{type(error).__name__}: {error}", file=sys.stderr)
        return 1
    json.dump(result, sys.stdout, ensure_ascii=False)
    return 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:3]))
