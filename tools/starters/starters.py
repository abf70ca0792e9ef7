#!/usr/bin/env python3
"""Writes the starter item databases' import texts.

    starters.py foods <usda_sr24.jar> <output.txt>
    starters.py activities <activities.txt> <output.txt>

foods: the USDA National Nutrient Database for Standard Reference, release
SR24, as a zip of one XML file per food (values per 100 g), becomes the food
import text: each current food (those its foods.index lists) under a name
that fits the program and differs from every other, with its first household
measure as the serving (in grams), a category chosen from its food group (the
first two digits of its NDB number) and the kind of food its name gives, and
the statistics the table has; statistics it lacks are -999.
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

STYLE_GROUPS = {'21', '22', '36'}   # mixed dishes: their style wins over the group
OWN_GROUPS = {'03', '35'}            # baby foods and native foods stay together

# Kinds of food that a coarse group mixes with others, by the name's first
# part (its head): snacks among the sweets, cookies and cakes among the baked
# products, juices among the fruits, peanuts among the legumes.
KIND_RULES = [
    (r'^snacks?\b|^(popcorn|pretzels|granola bars?)\b', 'SN'),
    (r'^pie crust', 'GR'),
    (r'^(cookies?|cakes?|pies?|brownies|cheesecake|doughnuts|danish pastry|coffeecake|'
     r'sweet rolls|toaster pastries|cream puffs|eclairs|strudel|ice creams?|'
     r'frozen novelties|frozen yogurts?|puddings?)\b|\bcookies\b', 'DS'),
    (r'^(pancakes|waffles|french toast)\b', 'BK'),
    (r'\b(juices?|nectars?|beverages?|drinks?)\b', 'BV'),
    (r'^peanut', 'NU'),
    (r'^(salad dressing|creamy dressing|mayonnaise)\b', 'OI'),
    (r'\bsauce$', 'SO'),
]
BABY_FOODS = r'^(babyfood|baby food|infant formula|child formula|toddler formula)\b'
MEATLESS = r'(?i)\bmeatless\b|^vegetarian\b'   # meat substitutes go with the soy foods

# Numbers outside the groups, whose head no food of a group shares, and dishes
# of a style, by words of the name.
NAME_RULES = [
    (r'^(Babyfood|Infant formula|Child formula)\b', 'OT'),
    (r'(?i)\b(Chinese|Japanese|Thai|Korean|Vietnamese|sushi|chow mein|egg rolls?)\b', 'AS'),
    (r'(?i)\b(Italian|lasagna|lasagne|spaghetti|ravioli|pizza)\b', 'IT'),
    (r'(?i)\b(Mexican|burritos?|tacos?|enchiladas?|nachos|tostadas?|quesadillas?|chimichangas?|tamales?)\b', 'MX'),
    (r'^(Beef|Pork|Lamb|Veal|Chicken|Turkey|Duck|Goose|Game|Frog|Turtle|Bison|Meatballs|'
     r'Frankfurter|Bologna|Sausage|Bacon)\b', 'ME'),
    (r'^(Fish|Mollusks|Crustaceans)\b', 'SF'),
    (r'^(Cheese|Milk|Yogurt|Eggs?|Cream|Imitation cheese)\b', 'DA'),
    (r'^(Beans|Baked beans|Soy\w*|Tofu|Lentils|Chickpeas)\b', 'BE'),
    (r'^(Cereals?|Breakfast)\b', 'BK'),
    (r'^(Sweeteners|Syrups|Jams|Jellies|Chewing gum|Candies|Desserts|Pectin|Polydextrose|'
     r'Whipped)\b', 'DS'),
    (r'^(Margarine|Oil|Shortening|Butter|Spices|Celery flakes|Vegetable oil)\b', 'OI'),
    (r'^(Soup|Sauce|Gravy)\b', 'SO'),
    (r'(drink|juice|Cocktail mix|Beverages)', 'BV'),
    (r'^(Vital wheat gluten|Bread|Rolls|Crackers|Flour|Vermicelli|Rice cakes?)\b', 'GR'),
]

BASE62 = '0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz'


def food_code(uid):
    """'U' and the NDB number in three base-62 digits: unique and stable per food."""
    n = int(uid)
    if not 0 <= n < 62 ** 3:
        raise ValueError(f'NDB number out of range: {uid}')
    return 'U' + BASE62[n // 3844] + BASE62[n // 62 % 62] + BASE62[n % 62]


def food_head(name):
    """The name's first part, case-blind: the kind of food."""
    return name.split(',')[0].strip().lower()


def kind_of(part):
    for pattern, code in KIND_RULES:
        if re.search(pattern, part):
            return code
    return None


def food_category(uid, name, heads=None):
    """The category of a food by its SR group and its name. heads maps the
    head of each food in a group to its category (head_categories), so that a
    food numbered outside the groups goes where the foods of its kind are."""
    group, head = uid[:2], food_head(name)
    if group in STYLE_GROUPS:
        for pattern, code in NAME_RULES:
            if code in ('AS', 'IT', 'MX') and re.search(pattern, name):
                return code
        return GROUPS[group]
    kinds = group not in OWN_GROUPS and not re.search(BABY_FOODS, head)
    if kinds:
        if re.search(MEATLESS, name):
            return 'BE'
        code = kind_of(head)
        if code:
            return code
    if group in GROUPS:
        return GROUPS[group]
    if heads and head in heads:
        return heads[head]
    # A brand may come first: "CAMPBELL Soup Company, V8 Vegetable Juice".
    for part in name.lower().split(',')[1:] if kinds else []:
        code = kind_of(part.strip())
        if code:
            return code
    for pattern, code in NAME_RULES:
        if re.search(pattern, name):
            return code
    return 'OT'


def head_categories(foods):
    """For (uid, name) pairs: each head whose foods in the groups all get one
    category, with that category. A head that spans several ("CAMPBELL Soup
    Company") says nothing about a food's kind."""
    votes = {}
    for uid, name in foods:
        if uid[:2] in GROUPS and uid[:2] not in STYLE_GROUPS | OWN_GROUPS:
            count = votes.setdefault(food_head(name), {})
            code = food_category(uid, name)
            count[code] = count.get(code, 0) + 1
    return {head: next(iter(count)) for head, count in votes.items() if len(count) == 1}

# A name longer than NAME_LIMIT is shortened in steps, each only as far as
# needed, so that the words that tell foods apart stay:
#  1. notes that say nothing about the food itself go ("(formerly ROSS)");
#  2. the source's own short forms that keep words recognisable ("w/", "&");
#  3. common parts that another part of the name implies go: a part (the text
#     between ", " outside parentheses) is implied when every food of the
#     same kind (the same first part) that has the other part, at least
#     three, has it too, as all "Australian" lamb is "imported"; it is common
#     when half the foods of its kind have it; parts with a number stay
#     ("2% milkfat");
#  4. the source's abbreviations of common descriptive words ("ckd", "frz");
#  5. any implied part goes;
#  6. parenthesised details go ("(with plant sterols & fish oil)");
#  7. the longest part loses its last words, never leaving an open
#     parenthesis or a word that asks for more ("and", "w/").
# Steps 3 to 7 never leave a name whose parts all occur, in order, in another
# food's name: "Snacks, potato chips, plain, made w/ partially hydrogenated
# soybean oil, unsalted" keeps its oil, because without it the name would also
# describe "Snacks, potato chips, plain, unsalted".
NOTES = [
    r' ?\((?:[Ii]ncludes|[Ii]ncluding)[^)]*USDA[^)]*\)',
    r' ?\(formerly [^)]*\)',
    r"\b[A-Z]+ Soup [Cc]ompany, (?=[A-Z]+'S\b)",   # the company before its own brand
]
COMPANY = (r'\b([A-Z]+) Soup [Cc]ompany\b', r'\1')

LIGHT = [
    (r'\bseparable (lean)\b', r'\1'),
    (r'\btrimmed to (\S+) fat\b', r'\1 fat'),
    (r'\b[Rr]eady[- ]to[- ]eat\b', 'RTE'),
    (r'\b[Rr]eady[- ]to[- ]serve\b', 'RTS'),
    (r'\b[Rr]eady[- ]to[- ]drink\b', 'RTD'),
    (r'\b[Rr]eady[- ]to[- ]feed\b', 'RTF'),
    (r'\b[Ww]ithout\b', 'w/o'),
    (r'\b[Ww]ith\b', 'w/'),
    (r' and ', ' & '),
]

# The source's own abbreviations (its short descriptions), most common first.
# Only descriptive words in small letters are shortened, never the capitalised
# words of a kind or product name ("Chicken, ...", "Grilled Chicken Soup").
ABBREVIATIONS = [
    ('cooked', 'ckd'), ('frozen', 'frz'), ('canned', 'cnd'), ('prepared', 'prep'),
    ('unprepared', 'unprep'), ('boneless', 'bnls'), ('all grades', 'all grds'),
    ('roasted', 'rstd'), ('broiled', 'brld'), ('braised', 'brsd'), ('grilled', 'grld'),
    ('choice', 'choic'), ('select', 'sel'), ('powder', 'pdr'), ('liquid', 'liq'),
    ('concentrate', 'conc'), ('not reconstituted', 'not recon'),
    ('reconstituted', 'recon'), ('dehydrated', 'dehyd'), ('chocolate', 'choc'),
    ('vegetables', 'veg'), ('vegetable', 'veg'), ('regular', 'reg'),
    ('unsweetened', 'unswtnd'), ('sweetened', 'swtnd'),
    ('partially hydrogenated', 'part hydr'), ('hydrogenated', 'hydr'),
    ('shoulder', 'shldr'), ('center', 'cntr'), ('bottom', 'bttm'), ('small', 'sml'),
    ('large', 'lrg'), ('medium', 'med'), ('condensed', 'cond'),
    ('approximately', 'approx'), ('sandwich', 'sndwch'), ('breakfast', 'brkfst'),
    ('fortified', 'fort'), ('enriched', 'enr'), ('unenriched', 'unenr'),
    ('drained', 'drnd'), ('instant', 'inst'), ('cinnamon', 'cinn'), ('round', 'rnd'),
    ('whole', 'whl'), ('commercially', 'comm'), ('commercial', 'comm'),
    ('vitamin', 'vit'), ('calorie', 'cal'), ('beverage', 'bev'), ('sauce', 'sau'),
    ('chicken', 'chick'), ('cheese', 'chs'), ('cream', 'crm'), ('dressing', 'drsng'),
    ('steak', 'stk'), ('roast', 'rst'), ('beef', 'bf'), ('water', 'h2o'),
]

# Words a name may not end on: each asks for more to follow.
OPEN_WORDS = {'and', '&', 'or', 'with', 'w/', 'w/o', 'without', 'in', 'of', 'to',
              'for', 'from', 'the', 'a', 'an', 'by', 'on', 'at', 'as', 'made',
              'including', 'includes', 'include', 'except', 'than', 'not', 'no', '+'}


def clean_name(name):
    """One blank between words, none before a comma and one after it."""
    return re.sub(r'\s*,\s*', ', ', ' '.join(name.split())).strip(', ')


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


def without_notes(name):
    for pattern in NOTES:
        name = re.sub(pattern, '', name)
    return re.sub(COMPANY[0], COMPANY[1], name)


def light_form(text, count=len(LIGHT)):
    for pattern, replacement in LIGHT[:count]:
        text = re.sub(pattern, replacement, text)
    return text


def short_form(text, count=len(ABBREVIATIONS)):
    for word, short in ABBREVIATIONS[:count]:
        text = re.sub(r'(?<![\w-])' + re.escape(word) + r'(?![\w-])', short, text)
    return text


def canonical(part):
    """A part as names are compared: fully abbreviated, case-blind."""
    return short_form(light_form(part)).lower()


def without_last_paren(text):
    """text without its last parenthesised group, or None when it has none."""
    end = text.rfind(')')
    start = text.rfind('(', 0, end)
    if start < 0:
        return None
    return ' '.join((text[:start] + text[end + 1:]).split()).replace(' ,', ',')


def is_subsequence(short, full):
    it = iter(full)
    return all(part in it for part in short)


def ends_open(name):
    """True when the name stops where more must follow."""
    last = name.split()[-1] if name.split() else ''
    return (not name or name[-1] in ',;(&-' or last in OPEN_WORDS
            or (len(last) > 1 and last.lower() in OPEN_WORDS)
            or name.count('(') != name.count(')'))


def without_last_word(text):
    """text less its last word and any open parenthesis or word asking for
    more that this leaves at the end; '' when nothing stays."""
    text = text.rsplit(' ', 1)[0] if ' ' in text else ''
    while text:
        if text.count('(') > text.count(')'):
            text = text[:text.rfind('(')]
        text = text.rstrip(' ,;&-')
        if text and ends_open(text):
            text = text.rsplit(' ', 1)[0] if ' ' in text else ''
            continue
        return text
    return ''


class Shortener:
    """Shortens the names of a whole table: what tells two foods apart is
    judged against all the others."""

    def __init__(self, names, limit=NAME_LIMIT):
        self.limit = limit
        self.names = [clean_name(n) for n in names]
        self.parts = [top_level_parts(without_notes(n)) for n in self.names]
        self.canon = [tuple(canonical(p) for p in parts) for parts in self.parts]
        self.lost = {}      # food: the parts its short name left out
        self.cut = set()    # foods whose name lost words inside a part
        self.word_counts = {}   # word: how many names have it
        for name in self.names:
            for word in set(name.lower().split(' ')):
                self.word_counts[word] = self.word_counts.get(word, 0) + 1
        self.by_head = {}
        self.having = {}    # (head, part): the foods of that head that have the part
        for k, canon in enumerate(self.canon):
            self.by_head.setdefault(canon[0], []).append(k)
            for part in canon[1:]:
                self.having.setdefault((canon[0], part), set()).add(k)

    def implied(self, k, kept, i):
        """True when another kept part implies part i of food k: every food
        of the same head that has it (at least three) has part i too."""
        head, canon = self.canon[k][0], self.canon[k]
        with_i = self.having[(head, canon[i])]
        for j in kept[1:]:
            if j == i or canon[j] == canon[i]:
                continue
            with_j = self.having[(head, canon[j])]
            if len(with_j) >= 3 and with_j <= with_i:
                # Of two parts that imply each other the earlier one stays.
                if with_i <= with_j and j > i:
                    continue
                return True
        return False

    @staticmethod
    def shorter_words(part):
        """The part with one long word (five letters or more) written without
        its inner vowels, as the source's abbreviations do ("Microwavable"
        becomes "Mcrwvbl"), the longest word first."""
        words = part.split(' ')
        tries = []
        for n, word in enumerate(words):
            short = word[0] + re.sub(r'[AEIOUaeiou]', '', word[1:])
            if len(word) >= 5 and word.isalpha() and len(short) < len(word):
                tries.append((len(short) - len(word), ' '.join(words[:n] + [short] + words[n + 1:])))
        return tries

    def common(self, k, i):
        """True when at least half the foods of the same head, or of the same
        head and second part, have part i."""
        canon = self.canon[k]
        with_i = self.having[(canon[0], canon[i])]
        if 2 * len(with_i) >= len(self.by_head[canon[0]]):
            return True
        if i < 2:
            return False
        same_second = self.having[(canon[0], canon[1])]
        return 2 * len(with_i & same_second) >= len(same_second)

    def may_drop(self, k, i):
        """Part i may go at all: never the last part, which mostly says how
        the food was made ("raw"), nor a second part that fewer than half the
        foods of its head have, which mostly names the food ("Snacks,
        popcorn", "Bagels, plain")."""
        canon = self.canon[k]
        if i == len(canon) - 1:
            return False
        return i != 1 or 2 * len(self.having[(canon[0], canon[1])]) >= len(self.by_head[canon[0]])

    def names_only(self, k, parts):
        """True when no other food of the same head has these parts in order."""
        short = [canonical(p) for p in parts]
        return not any(j != k and is_subsequence(short, self.canon[j])
                       for j in self.by_head[self.canon[k][0]])

    def shorten(self, k):
        name = self.names[k]
        if len(name) <= self.limit:
            return name
        parts = dict(enumerate(self.parts[k]))   # kept parts by their place
        light = short = 0

        def text():
            return ', '.join(short_form(light_form(parts[i], light), short) for i in sorted(parts))

        fits = lambda: len(text()) <= self.limit
        # A food whose whole name occurs in another's (the source names a few
        # foods twice) cannot become unique by losing words; it only keeps
        # what it has.
        checked = self.names_only(k, self.parts[k])

        def allowed(i, new_text):
            trial = dict(parts)
            if new_text:
                trial[i] = new_text
            else:
                del trial[i]
            return not checked or self.names_only(k, [trial[j] for j in sorted(trial)])

        def drop_implied(rare_too):
            while not fits():
                kept = sorted(parts)
                choices = [i for i in kept[1:] if self.may_drop(k, i) and self.implied(k, kept, i)
                           and (rare_too or (self.common(k, i) and not re.search(r'\d', parts[i])))
                           and allowed(i, None)]
                if not choices:
                    return
                # The part most foods of the head share says least.
                del parts[max(choices, key=lambda i: (len(self.having[(self.canon[k][0], self.canon[k][i])]), i))]

        while not fits() and light < len(LIGHT):
            light += 1
        drop_implied(rare_too=False)
        while not fits() and short < len(ABBREVIATIONS):
            short += 1
        drop_implied(rare_too=True)
        while not fits():
            shorter = [(i, without_last_paren(parts[i])) for i in sorted(parts, reverse=True)]
            shorter = [(i, t) for i, t in shorter if t is not None and allowed(i, t)]
            if not shorter:
                break
            i, parts[i] = shorter[0]
            if not parts[i]:
                del parts[i]
        for i in parts:
            parts[i] = short_form(light_form(parts[i], light), short)
        light = short = 0
        while not fits():
            choices = [(gain, i, t) for i in sorted(parts)[1:] for gain, t in self.shorter_words(parts[i])
                       if allowed(i, t)]
            if not choices:
                return cut_name(text(), self.limit)
            _, i, parts[i] = min(choices)
            self.cut.add(k)
        self.lost[k] = [p for i, p in enumerate(self.parts[k]) if i not in parts]
        return text()


def cut_name(name, limit):
    """The name cut after a whole word within limit characters."""
    while len(name) > limit:
        name = without_last_word(name) or name[:limit]
    return name


def short_names(names, codes=None, limit=NAME_LIMIT):
    """The table's names, each at most limit characters and all different:
    foods the source names alike (it has a few twins) get their NDB number,
    when given, or a counter."""
    shortener = Shortener(names, limit)
    result = [shortener.shorten(k) for k in range(len(names))]
    seen = {}
    for k, name in enumerate(result):
        seen.setdefault(name.lower(), []).append(k)
    for twins in seen.values():
        if len(twins) < 2:
            continue
        for n, k in enumerate(twins, 1):
            tag = f' (NDB {codes[k]})' if codes else f' ({n})'
            result[k] = cut_name(result[k], limit - len(tag)) + tag
    return result


def short_name(name, limit=NAME_LIMIT):
    """One name shortened on its own, without other foods to tell apart."""
    return short_names([name], limit=limit)[0]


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


def parse_food(xml_text):
    food = ET.fromstring(xml_text)
    uid = food.get('uid', '')
    if not re.fullmatch(r'\d{5}', uid):
        raise ValueError(f'food without a five-digit uid: {uid!r}')
    if not clean_name(food.get('name', '')):
        raise ValueError(f'food {uid} has no name')
    return food


def food_lines(food, name, category):
    """The import lines of one food of the table under the given name."""
    values = {}
    for nutrient in food.findall('nutrient'):
        values.setdefault(nutrient.get('name'), nutrient.get('amount'))
    lines = [
        f'FOODNAME:\t{name}',
        f'FOODCODE:\t{food_code(food.get("uid"))}',
        f'CATEGORY:\t{CATEGORY_NAMES[category]}',
        f'\tServing Size\t{serving_grams(food)} g',
        'STATISTICS (per 100 g):',
    ]
    for label, unit, source, factor in STATISTICS:
        text = amount(values[source], factor) if source in values else NO_VALUE
        lines.append(f'\t{label}\t{text} {unit}')
    return '\n'.join(lines) + '\n\n'


def food_block(xml_text):
    """The import lines of one food on its own."""
    food = parse_food(xml_text)
    name = food.get('name')
    return food_lines(food, short_name(name), food_category(food.get('uid'), clean_name(name)))


def current_uids(jar):
    """The NDB numbers of the table's current foods: those its foods.index
    lists. Foods it keeps only for old references (deprecated.index) are
    left out. None when the table has no index."""
    try:
        text = jar.read('usda_sr24/foods.index').decode('utf-8')
    except KeyError:
        return None
    uids = set()
    for number, line in enumerate(text.splitlines(), 1):
        if line.strip():
            uid = line.split('|', 1)[0].strip()
            if not re.fullmatch(r'\d{5}', uid):
                raise ValueError(f'foods.index line {number}: no five-digit NDB number')
            uids.add(uid)
    return uids


def table_foods(jar_path):
    """The current foods of the table, in number order."""
    with zipfile.ZipFile(jar_path) as jar:
        members = {m[len('usda_sr24/'):-len('.xml')]: m for m in jar.namelist()
                   if re.fullmatch(r'usda_sr24/\d{5}\.xml', m)}
        wanted = current_uids(jar)
        if wanted is None:
            wanted = set(members)
        missing = sorted(wanted - set(members))
        if missing:
            raise ValueError(f'{jar_path}: foods.index names {missing[0]}, which the table lacks')
        foods = [parse_food(jar.read(members[uid]).decode('utf-8')) for uid in sorted(wanted)]
    if not foods:
        raise ValueError(f'{jar_path}: no foods')
    return foods


def foods_text(jar_path):
    foods = table_foods(jar_path)
    uids = [food.get('uid') for food in foods]
    names = [clean_name(food.get('name')) for food in foods]
    short = short_names(names, uids)
    heads = head_categories(zip(uids, names))
    return ''.join(food_lines(food, name, food_category(uid, source, heads))
                   for food, uid, source, name in zip(foods, uids, names, short))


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
