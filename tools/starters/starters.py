#!/usr/bin/env python3
"""Writes the starter item databases' import texts.

    starters.py foods <usda_sr24.jar> <output.txt>
    starters.py activities <activities.txt> <output.txt>

foods: the USDA National Nutrient Database for Standard Reference, release
SR24, as a zip of one XML file per food (values per 100 g), becomes the food
import text: each food with its first household measure as the serving (in
grams), a category chosen from its food group (the first two digits of its
NDB number) and the statistics the table has; statistics it lacks are -999.
The values stay per 100 g under a "STATISTICS (per 100 g):" basis line, so the
importer brings them to the serving.

activities: lines "code MET statistics name" become the activity import
text with calories per pound-hour = MET / 2.2046 (a MET is one kcal per kg of
body weight and hour).

Both texts are Windows-1252, the program's character set. Standard library only.
"""
import decimal
import re
import sys
import xml.etree.ElementTree as ET
import zipfile

NAME_LIMIT = 79
ACTI_NAME_LIMIT = 60
NO_VALUE = '-999'
LB_PER_KG = decimal.Decimal('2.2046')

# The program's 30 food statistics in row order: its name and unit, the
# source table's nutrient name and the factor from the source unit. SR24
# gives every one of them in the program's unit (energy in kcal, vitamin A in
# IU, vitamin E as alpha-tocopherol in mg), so every factor is 1.
STATISTICS = [
    ('Calories', 'kcal', 'Energy', 1),
    ('Protein', 'g', 'Protein', 1),
    ('Carbs', 'g', 'Carbs', 1),
    ('Fat', 'g', 'Fat', 1),
    ('Cholesterol', 'mg', 'Cholesterol', 1),
    ('Fiber', 'g', 'Fiber', 1),
    ('Water', 'g', 'Water', 1),
    ('Calcium', 'mg', 'Calcium', 1),
    ('Iron', 'mg', 'Iron', 1),
    ('Magnesium', 'mg', 'Magnesium', 1),
    ('Phosphorus', 'mg', 'Phosphorus', 1),
    ('Potassium', 'mg', 'Potassium', 1),
    ('Sodium', 'mg', 'Sodium', 1),
    ('Zinc', 'mg', 'Zinc', 1),
    ('Copper', 'mg', 'Copper', 1),
    ('Manganese', 'mg', 'Manganese', 1),
    ('Selenium', 'mcg', 'Selenium', 1),
    ('Vitamin C', 'mg', 'Vitamin C', 1),
    ('Thiamin', 'mg', 'B1 (Thiamine)', 1),
    ('Riboflavin', 'mg', 'B2 (Riboflavin)', 1),
    ('Niacin', 'mg', 'B3 (Niacin)', 1),
    ('Pantothenic acid', 'mg', 'B5 (Pantothenic Acid)', 1),
    ('Vitamin B-6', 'mg', 'B6 (Pyridoxine)', 1),
    ('Folate, total', 'mcg', 'Folate', 1),
    ('Vitamin B-12', 'mcg', 'B12 (Cyanocobalamin)', 1),
    ('Vitamin A', 'IU', 'Vitamin A', 1),
    ('Vitamin E', 'mg_ATE', 'Vitamin E', 1),
    ('Saturated Fat', 'g', 'Saturated', 1),
    ('Monounsaturated Fat', 'g', 'Monounsaturated', 1),
    ('Polyunsaturated Fat', 'g', 'Polyunsaturated', 1),
]

CATEGORY_NAMES = {
    'BE': 'Beans and Soy', 'DA': 'Dairy and Eggs', 'FR': 'Fruits and Vegetables',
    'GR': 'Grains, Pastas, and Bread', 'ME': 'Meat and Poultry', 'NU': 'Nuts and Seeds',
    'SF': 'Seafood', 'SO': 'Soups and Sauces', 'AM': 'Style: American', 'AS': 'Style: Asian',
    'IT': 'Style: Italian', 'MX': 'Style: Mexican', 'OT': 'Style: Other',
    'BV': 'Type: Beverages', 'BK': 'Type: Breakfast Foods', 'OI': 'Type: Condiments and Oils',
    'DS': 'Type: Desserts', 'SN': 'Type: Snacks',
}

# SR food groups, by the first two digits of the NDB number.
GROUPS = {
    '01': 'DA',   # dairy and egg products
    '02': 'OI',   # spices and herbs
    '03': 'OT',   # baby foods
    '04': 'OI',   # fats and oils
    '05': 'ME',   # poultry
    '06': 'SO',   # soups, sauces and gravies
    '07': 'ME',   # sausages and luncheon meats
    '08': 'BK',   # breakfast cereals
    '09': 'FR',   # fruits and fruit juices
    '10': 'ME',   # pork
    '11': 'FR',   # vegetables
    '12': 'NU',   # nuts and seeds
    '13': 'ME',   # beef
    '14': 'BV',   # beverages
    '15': 'SF',   # finfish and shellfish
    '16': 'BE',   # legumes
    '17': 'ME',   # lamb, veal and game
    '18': 'GR',   # baked products
    '19': 'DS',   # sweets
    '20': 'GR',   # cereal grains and pasta
    '21': 'AM',   # fast foods
    '22': 'AM',   # meals, entrees and side dishes
    '23': 'ME',   # beef cuts numbered after the group
    '25': 'SN',   # snacks
    '27': 'SO',   # soups and sauces numbered after the group
    '35': 'OT',   # American Indian and Alaska Native foods
    '36': 'AM',   # restaurant foods
}

# Numbers outside the groups above, and dishes of a style, by words of the name.
NAME_RULES = [
    (r'^(Babyfood|Infant formula|Child formula)', 'OT'),
    (r'(?i)\b(Chinese|Japanese|Thai|Korean|Vietnamese|sushi|chow mein|egg rolls?)\b', 'AS'),
    (r'(?i)\b(Italian|lasagna|lasagne|spaghetti|ravioli|pizza)\b', 'IT'),
    (r'(?i)\b(Mexican|burritos?|tacos?|enchiladas?|nachos|tostadas?|quesadillas?|chimichangas?|tamales?)\b', 'MX'),
    (r'^(Beef|Pork|Lamb|Veal|Chicken|Turkey|Duck|Goose|Game|Frog|Turtle|Bison|Meatballs)', 'ME'),
    (r'^(Fish|Mollusks|Crustaceans)', 'SF'),
    (r'^(Cheese|Milk|Yogurt|Egg|Cream|Frozen yogurts|Ice creams)', 'DA'),
    (r'^(Beans|Soy|Tofu|Lentils|Chickpeas)', 'BE'),
    (r'^(Cereals|Breakfast)', 'BK'),
    (r'^Snacks', 'SN'),
    (r'^(Sweeteners|Puddings|Pie fillings|Candies|Desserts|Pectin|Polydextrose)', 'DS'),
    (r'^(Margarine|Oil|Salad dressing|Shortening|Butter|Spices|Celery flakes)', 'OI'),
    (r'^(Soup|Sauce|Gravy)', 'SO'),
    (r'(drink|juice|Cocktail mix|Beverages)', 'BV'),
    (r'^(Vital wheat gluten|Bread|Rolls|Crackers|Flour)', 'GR'),
]
STYLE_GROUPS = {'21', '22', '36'}   # mixed dishes: their style wins over the group

# Long names are shortened with these, in order, until they fit.
SHORTER = [
    (r' \((?:[Ii]ncludes|[Ii]ncluding)[^)]*USDA[^)]*\)', ''),
    (r', separable lean and fat', ', lean and fat'),
    (r', separable lean only', ', lean only'),
    (r'trimmed to (\S+) fat', r'\1 trim'),
    (r'\ball grades\b', 'all gr.'),
    (r'\bboneless\b', 'bnls'),
    (r'\bcooked\b', 'ckd'),
    (r'\blean and fat\b', 'lean+fat'),
    (r'CAMPBELL Soup Company, ', 'CAMPBELL, '),
    (r'ready-to-eat', 'RTE'),
    (r'ready-to-serve', 'RTS'),
    (r'ready-to-drink', 'RTD'),
    (r'\bwithout\b', 'w/o'),
    (r'\bwith\b', 'w/'),
    (r'\bprepared\b', 'prep'),
    (r'\bcommercially\b', 'comm.'),
    (r'\bunprepared\b', 'unprep'),
    (r'\bvitamin\b', 'vit.'),
    (r'\bfrozen\b', 'frz'),
    (r'\bcanned\b', 'cnd'),
]

BASE62 = '0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz'


def food_code(uid):
    """'U' and the NDB number in three base-62 digits: unique and stable per food."""
    n = int(uid)
    if not 0 <= n < 62 ** 3:
        raise ValueError(f'NDB number out of range: {uid}')
    return 'U' + BASE62[n // 3844] + BASE62[n // 62 % 62] + BASE62[n % 62]


def food_category(uid, name):
    group = uid[:2]
    if group in GROUPS and group not in STYLE_GROUPS:
        return GROUPS[group]
    for pattern, code in NAME_RULES:
        if re.search(pattern, name):
            if group not in STYLE_GROUPS or code in ('AS', 'IT', 'MX'):
                return code
    return GROUPS.get(group, 'OT')


def top_level_parts(name):
    """The name's parts between ", " outside parentheses."""
    parts, depth, start = [], 0, 0
    for i, c in enumerate(name):
        depth += (c == '(') - (c == ')')
        if depth == 0 and name.startswith(', ', i):
            parts.append(name[start:i])
            start = i + 2
    parts.append(name[start:])
    return parts


# Parts of a name that say least about the food.
MINOR_PARTS = {'bnls', 'bone-in', 'lip-on', 'imported', 'fresh', 'all gr.',
               'composite of trimmed retail cuts', 'broilers or fryers'}


def droppable_part(parts):
    """The index of the part to drop next from a name of more than three parts."""
    for i in range(1, len(parts) - 1):
        if parts[i] in MINOR_PARTS:
            return i
    # Keep the first three parts (food and cut) and the last two (preparation).
    inner = range(3, len(parts) - 2) or range(1, len(parts) - 1)
    return max(inner, key=lambda i: len(parts[i]))


def short_name(name, limit=NAME_LIMIT):
    name = ' '.join(name.split())
    for pattern, replacement in SHORTER:
        if len(name) <= limit:
            break
        name = re.sub(pattern, replacement, name)
    # Then middle parts go: the first ones name the food, the last ones say
    # how it was prepared.
    parts = top_level_parts(name)
    while len(', '.join(parts)) > limit and len(parts) > 3:
        parts.pop(droppable_part(parts))
    name = ', '.join(parts)
    if len(name) > limit:
        cut = name[:limit + 1]
        at = max(cut.rfind(', '), cut.rfind(' '))
        name = cut[:at] if at > limit * 3 // 4 else name[:limit]
        name = name.rstrip(' ,;(')
    return name


def number_text(value):
    """A plain decimal number without exponent or trailing zeros."""
    text = format(value.normalize(), 'f')
    return text


def amount(text, factor=1):
    """The table's amount as program text; -999 when missing or not a number."""
    try:
        value = decimal.Decimal(text) * factor
    except (decimal.InvalidOperation, TypeError):
        return NO_VALUE
    if not value.is_finite() or value < 0:
        return NO_VALUE
    return number_text(value)


def serving_grams(food):
    for measure in food.findall('measure'):
        grams = amount(measure.get('grams'))
        if grams != NO_VALUE and decimal.Decimal(grams) > 0:
            return grams
        break
    return '100'


def food_block(xml_text):
    """The import lines of one food of the table."""
    food = ET.fromstring(xml_text)
    uid = food.get('uid', '')
    if not re.fullmatch(r'\d{5}', uid):
        raise ValueError(f'food without a five-digit uid: {uid!r}')
    name = short_name(food.get('name', ''))
    if not name:
        raise ValueError(f'food {uid} has no name')
    values = {}
    for nutrient in food.findall('nutrient'):
        values.setdefault(nutrient.get('name'), nutrient.get('amount'))
    lines = [
        f'FOODNAME:\t{name}',
        f'FOODCODE:\t{food_code(uid)}',
        f'CATEGORY:\t{CATEGORY_NAMES[food_category(uid, name)]}',
        f'\tServing Size\t{serving_grams(food)} g',
        'STATISTICS (per 100 g):',
    ]
    for label, unit, source, factor in STATISTICS:
        text = amount(values[source], factor) if source in values else NO_VALUE
        lines.append(f'\t{label}\t{text} {unit}')
    return '\n'.join(lines) + '\n\n'


def foods_text(jar_path):
    blocks = []
    with zipfile.ZipFile(jar_path) as jar:
        for member in sorted(jar.namelist()):
            if not re.fullmatch(r'usda_sr24/\d{5}\.xml', member):
                continue
            blocks.append(food_block(jar.read(member).decode('utf-8')))
    if not blocks:
        raise ValueError(f'{jar_path}: no foods')
    return ''.join(blocks)


ACTI_STATS = ['Time (min)', 'Calories', 'Distance', 'Level', 'Reps', 'Sets', 'Weight',
              'RPE (1-10)', 'HR (avg)', 'BP']
STAT_LETTERS = 'tcdlrsweh' + 'b'   # one letter per statistic above, in order


def activity_block(code, met, letters, name):
    if len(code) != 4 or not code.isalnum():
        raise ValueError(f'activity code must be four letters or digits: {code!r}')
    met_value = decimal.Decimal(met)
    if met_value <= 0:
        raise ValueError(f'{code}: MET must be positive')
    if not name or len(name) > ACTI_NAME_LIMIT:
        raise ValueError(f'{code}: name must have 1 to {ACTI_NAME_LIMIT} characters')
    unknown = set(letters) - set(STAT_LETTERS)
    if unknown:
        raise ValueError(f'{code}: unknown statistics {sorted(unknown)}')
    per_lb = (met_value / LB_PER_KG).quantize(decimal.Decimal('0.0001'), decimal.ROUND_HALF_UP)
    lines = [f'ACTINAME:\t{name}', f'ACTICODE:\t{code}', f'CALORIES (per hr-lb):\t{per_lb}',
             'STATISTICS']
    for letter, stat in zip(STAT_LETTERS, ACTI_STATS):
        lines.append(f'   {"+" if letter in letters else "-"} {stat}')
    return '\n'.join(lines) + '\n\n'


def activities_text(lines):
    blocks, codes = [], set()
    for number, line in enumerate(lines, 1):
        line = line.strip()
        if not line or line.startswith('#'):
            continue
        parts = line.split(None, 3)
        if len(parts) != 4:
            raise ValueError(f'line {number}: expected "code MET statistics name"')
        code, met, letters, name = parts
        if code in codes:
            raise ValueError(f'line {number}: code {code} used twice')
        codes.add(code)
        try:
            blocks.append(activity_block(code, met, letters, name))
        except (ValueError, decimal.InvalidOperation) as e:
            raise ValueError(f'line {number}: {e}') from None
    return ''.join(blocks)


def write_text(path, text):
    with open(path, 'wb') as f:
        f.write(text.encode('cp1252', errors='replace'))


def main(argv):
    if len(argv) != 4 or argv[1] not in ('foods', 'activities'):
        sys.stderr.write(__doc__)
        return 2
    try:
        if argv[1] == 'foods':
            text = foods_text(argv[2])
        else:
            with open(argv[2], encoding='utf-8') as f:
                text = activities_text(f.readlines())
    except (OSError, ValueError, zipfile.BadZipFile, ET.ParseError) as e:
        sys.stderr.write(f'starters.py: {e}\n')
        return 1
    write_text(argv[3], text)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
