# Reads a workbook back with openpyxl and prints what a spreadsheet sees:
# each sheet's frozen panes and filter, then every cell with its type.
import sys

import openpyxl

lines = []
for sheet in openpyxl.load_workbook(sys.argv[1]):
    lines.append(f"sheet {sheet.title} frozen at {sheet.freeze_panes} filter {sheet.auto_filter.ref}")
    for row in sheet.iter_rows():
        for cell in row:
            if cell.value is not None:
                lines.append(f"{cell.coordinate} {type(cell.value).__name__} {cell.value}")
sys.stdout.buffer.write(("\n".join(lines) + "\n").encode("utf-8"))
