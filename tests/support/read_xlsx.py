#!/usr/bin/python3
"""Reads a workbook's first sheet with openpyxl, as a spreadsheet program would, and prints
its cells, column widths, margins and page setup as JSON. Exits 1 with the reader's complaint
when the file is no valid workbook (a number written "1,5", say)."""
import json
import sys

import openpyxl


def main(path):
    try:
        sheet = openpyxl.load_workbook(path).worksheets[0]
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
        }
    except Exception as error:  # the reader's own complaint is the test's message
        print(f"{type(error).__name__}: {error}", file=sys.stderr)
        return 1
    json.dump(result, sys.stdout, ensure_ascii=False)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
