#!/usr/bin/env python3
"""Reads the CSV files that csv_export.scn exported, with Python's csv module,
and checks the header and every row. Usage: csv_check.py <scenario data folder>"""
import csv
import sys
from pathlib import Path

failures = []


def check(what, got, want):
    if got != want:
        failures.append(f"{what}: got {got!r}, want {want!r}")


def read(name):
    path = Path(sys.argv[1]) / "Documents" / name
    raw = path.read_bytes()
    # RFC 4180 line ends, UTF-8 without a byte order mark.
    check(f"{name} ends its lines with CR LF", raw.count(b"\n"), raw.count(b"\r\n"))
    check(f"{name} starts without a byte order mark", raw[:3] != b"\xef\xbb\xbf", True)
    with path.open(newline="", encoding="utf-8") as f:
        return list(csv.DictReader(f, strict=True))


NUTRIENTS = ["Calories (kcal)", "Protein (g)", "Carbs (g)", "Fat (g)", "Cholesterol (mg)",
             "Fiber (g)", "Water (g)", "Calcium (mg)", "Iron (mg)", "Magnesium (mg)",
             "Phosphorus (mg)", "Potassium (mg)", "Sodium (mg)", "Zinc (mg)", "Copper (mg)",
             "Manganese (mg)", "Selenium (mcg)", "Vitamin C (mg)", "Thiamin (mg)",
             "Riboflavin (mg)", "Niacin (mg)", "Pantothenic acid (mg)", "Vitamin B-6 (mg)",
             "Folate, total (mcg)", "Vitamin B-12 (mcg)", "Vitamin A (IU)",
             "Vitamin E (mg_ATE)", "Saturated Fat (g)", "Monounsaturated Fat (g)",
             "Polyunsaturated Fat (g)"]

food = read("Brisquel_FoodLog.csv")
if food:
    check("food columns", list(food[0].keys()),
          ["Date", "Meal", "Food", "Code", "Quantity", "Unit", "Servings"] + NUTRIENTS)
check("food rows", len(food), 3)
if len(food) == 3:
    apple, gone, creme = food
    # Two servings: every known statistic doubled, unknown ones empty.
    check("apple", [apple[k] for k in ("Date", "Meal", "Food", "Code", "Quantity", "Unit", "Servings")],
          ["2026-01-05", "Breakfast", "Apple, raw", "AP01", "2", "serv", "2"])
    check("apple amounts", [apple[k] for k in ("Calories (kcal)", "Protein (g)", "Carbs (g)", "Fat (g)",
                                               "Cholesterol (mg)", "Fiber (g)", "Vitamin A (IU)")],
          ["190", "1", "50.2", "0.6", "", "8.8", "196"])
    check("apple has no other amounts",
          [k for k in NUTRIENTS if apple[k] and k not in ("Calories (kcal)", "Protein (g)", "Carbs (g)",
                                                         "Fat (g)", "Fiber (g)", "Vitamin A (IU)")], [])
    # Lunch comes before Snack on the same day; the food is in no database.
    check("missing food", [gone[k] for k in ("Date", "Meal", "Food", "Code", "Quantity", "Servings")],
          ["2026-01-06", "Lunch", "", "GONE", "1", ""])
    check("missing food amounts", [gone[k] for k in NUTRIENTS], [""] * len(NUTRIENTS))
    # 300 g of a 150 g serving; the name's Windows-1252 letters come out as UTF-8.
    check("creme", [creme[k] for k in ("Date", "Meal", "Food", "Code", "Quantity", "Unit", "Servings")],
          ["2026-01-06", "Snack", 'Cr\u00e8me br\u00fbl\u00e9e, "classic"', "CB01", "300", "g", "2"])
    check("creme amounts", [creme[k] for k in ("Calories (kcal)", "Protein (g)", "Carbs (g)", "Fat (g)")],
          ["660", "10", "", "48"])

exercise = read("Brisquel_ExerciseLog.csv")
if exercise:
    check("exercise columns", list(exercise[0].keys()),
          ["Date", "Activity", "Code", "Time (min)", "Calories", "Distance", "Level", "Reps", "Sets",
           "Weight", "RPE (1-10)", "HR (avg)", "BP"])
check("exercise rows", [(r["Date"], r["Activity"], r["Code"], r["Time (min)"], r["Calories"], r["Distance"])
                        for r in exercise],
      [("2026-01-05", "Running, 6 mph", "RU01", "30", "300", "")])

meas = read("Brisquel_Measurements.csv")
if meas:
    check("measurement columns", list(meas[0].keys())[:4],
          ["Date", "Weight (lbs)", "Height (in)", "Body Fat (%)"])
check("measurement rows", [(r["Date"], r["Weight (lbs)"], r["Height (in)"]) for r in meas],
      [("2026-01-05", "180.5", ""), ("2026-01-06", "179", "")])

for f in failures:
    print("FAIL", f)
print("PASS" if not failures else f"FAIL {len(failures)} check(s)")
sys.exit(1 if failures else 0)
