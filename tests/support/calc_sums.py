#!/usr/bin/python3
"""Checks a breakdown sheet's totals in LibreOffice Calc, run headless under the caller's
locale. For each group of item rows and each value column (headed "... Készlet érték") a SUM
over the group's rows is put beside a reference to the group's subtotal row, and a SUM over
every item row beside the grand total's; Calc computes them and writes them as shown (number
format "#,##0", and "0.0000" for the unrounded check). Calc also writes the sheet itself as
it shows it. Prints JSON: "checks" [{"row", "column", "sum", "total", "sumExact",
"totalExact"}], "shown" (the sheet's rows as Calc shows them). Exits 1 with the complaint when
a step fails."""
import csv
import json
import os
import subprocess
import sys
import tempfile

import openpyxl
from openpyxl.utils import get_column_letter

CHECK_SHEET = "Ellenőrzés"


def groups_of(sheet):
    """[(item rows, total row)] per group, then (every item row, grand total row)."""
    groups, items, every = [], [], []
    for row in range(2, sheet.max_row + 1):
        name = sheet.cell(row, 1).value or ""
        numbers = [c for c in sheet[row] if isinstance(c.value, (int, float))]
        if name == "Végösszesen:":
            groups.append((every, row))
        elif name.endswith(" összesen"):
            groups.append((items, row))
            every += items
            items = []
        elif numbers:
            items.append(row)
    return groups


def add_checks(path, sheet_name, checked):
    workbook = openpyxl.load_workbook(path)
    sheet = workbook[sheet_name]
    value_columns = [c.column for c in sheet[1] if str(c.value or "").endswith("Készlet érték")]
    check = workbook.create_sheet(CHECK_SHEET)
    quoted = "'" + sheet_name + "'"
    out = 1
    for rows, total_row in groups_of(sheet):
        for column in value_columns:
            letter = get_column_letter(column)
            ranges = ",".join(f"{quoted}!{letter}{r}" for r in rows) or "0"
            cells = [total_row, letter, f"=SUM({ranges})", f"={quoted}!{letter}{total_row}",
                     f"=SUM({ranges})", f"={quoted}!{letter}{total_row}"]
            for i, value in enumerate(cells, start=1):
                cell = check.cell(out, i, value)
                if i >= 3:
                    cell.number_format = "#,##0" if i <= 4 else "0.0000"
            out += 1
    workbook.save(checked)
    return workbook.sheetnames.index(CHECK_SHEET) + 1, workbook.sheetnames.index(sheet_name) + 1


def calc_csv(path, sheet_number, folder):
    """The sheet as Calc shows it, through its CSV export (comma, quote, UTF-8)."""
    profile = "file://" + os.path.join(folder, "profile")
    options = f"44,34,76,1,,0,false,true,true,false,false,{sheet_number}"
    subprocess.run(["soffice", f"-env:UserInstallation={profile}", "--headless", "--norestore",
                    "--convert-to", f"csv:Text - txt - csv (StarCalc):{options}",
                    "--outdir", folder, path],
                   check=True, capture_output=True, timeout=240)
    base = os.path.splitext(os.path.basename(path))[0]
    written = [f for f in os.listdir(folder) if f.startswith(base) and f.endswith(".csv")]
    if len(written) != 1:
        raise RuntimeError(f"Calc wrote {written}")
    with open(os.path.join(folder, written[0]), encoding="utf-8", newline="") as f:
        rows = list(csv.reader(f))
    os.remove(os.path.join(folder, written[0]))
    return rows


def main(path, sheet_name):
    try:
        with tempfile.TemporaryDirectory() as folder:
            checked = os.path.join(folder, "checked.xlsx")
            check_number, sheet_number = add_checks(path, sheet_name, checked)
            shown = calc_csv(path, sheet_number, folder)
            rows = calc_csv(checked, check_number, folder)
    except Exception as error:  # the complaint is the test's message
        print(f"{type(error).__name__}: {error}", file=sys.stderr)
        return 1
    checks = [{"row": int(r[0]), "column": r[1], "sum": r[2], "total": r[3], "sumExact": r[4],
               "totalExact": r[5]} for r in rows if r]
    json.dump({"checks": checks, "shown": shown}, sys.stdout, ensure_ascii=False)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
