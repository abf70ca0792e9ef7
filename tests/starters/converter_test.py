#!/usr/bin/env python3
"""The starter converter: hand-written foods and activities and the exact
import lines they give."""
import os
import re
import tempfile
import unittest
import zipfile

import starters

BUTTER = ('<food uid="01001" name="Butter, salted">'
          '<measure amount="1.0" name="tbsp" grams="14.2"/>'
          '<measure amount="1.0" name="cup" grams="227.0"/>'
          '<nutrient amount="717.0" name="Energy"/><nutrient amount="0.85" name="Protein"/>'
          '<nutrient amount="0.06" name="Carbs"/><nutrient amount="81.11" name="Fat"/>'
          '<nutrient amount="215.0" name="Cholesterol"/><nutrient amount="0.0" name="Fiber"/>'
          '<nutrient amount="15.87" name="Water"/><nutrient amount="24.0" name="Calcium"/>'
          '<nutrient amount="0.02" name="Iron"/><nutrient amount="2.0" name="Magnesium"/>'
          '<nutrient amount="24.0" name="Phosphorus"/><nutrient amount="24.0" name="Potassium"/>'
          '<nutrient amount="714.0" name="Sodium"/><nutrient amount="0.09" name="Zinc"/>'
          '<nutrient amount="0.0" name="Copper"/><nutrient amount="0.0" name="Manganese"/>'
          '<nutrient amount="1.0" name="Selenium"/><nutrient amount="0.0" name="Vitamin C"/>'
          '<nutrient amount="0.0050" name="B1 (Thiamine)"/><nutrient amount="0.034" name="B2 (Riboflavin)"/>'
          '<nutrient amount="0.042" name="B3 (Niacin)"/><nutrient amount="0.11" name="B5 (Pantothenic Acid)"/>'
          '<nutrient amount="0.0030" name="B6 (Pyridoxine)"/><nutrient amount="3.0" name="Folate"/>'
          '<nutrient amount="0.17" name="B12 (Cyanocobalamin)"/><nutrient amount="2499.0" name="Vitamin A"/>'
          '<nutrient amount="2.32" name="Vitamin E"/><nutrient amount="51.368" name="Saturated"/>'
          '<nutrient amount="21.021" name="Monounsaturated"/><nutrient amount="3.043" name="Polyunsaturated"/>'
          '<nutrient amount="671.0" name="Retinol"/><nutrient amount="0.31" name="Omega-3"/>'
          '</food>')

BUTTER_LINES = """FOODNAME:\tButter, salted
FOODCODE:\tU0G9
CATEGORY:\tDairy and Eggs
\tServing Size\t14.2 g
STATISTICS (per 100 g):
\tCalories\t717 kcal
\tProtein\t0.85 g
\tCarbs\t0.06 g
\tFat\t81.11 g
\tCholesterol\t215 mg
\tFiber\t0 g
\tWater\t15.87 g
\tCalcium\t24 mg
\tIron\t0.02 mg
\tMagnesium\t2 mg
\tPhosphorus\t24 mg
\tPotassium\t24 mg
\tSodium\t714 mg
\tZinc\t0.09 mg
\tCopper\t0 mg
\tManganese\t0 mg
\tSelenium\t1 mcg
\tVitamin C\t0 mg
\tThiamin\t0.005 mg
\tRiboflavin\t0.034 mg
\tNiacin\t0.042 mg
\tPantothenic acid\t0.11 mg
\tVitamin B-6\t0.003 mg
\tFolate, total\t3 mcg
\tVitamin B-12\t0.17 mcg
\tVitamin A\t2499 IU
\tVitamin E\t2.32 mg_ATE
\tSaturated Fat\t51.368 g
\tMonounsaturated Fat\t21.021 g
\tPolyunsaturated Fat\t3.043 g

"""


def stat_lines(block):
    return {line.split('\t')[1]: line.split('\t')[2]
            for line in block.splitlines() if line.startswith('\t') and 'Serving' not in line}


class FoodTest(unittest.TestCase):
    def test_whole_block(self):
        self.assertEqual(starters.food_block(BUTTER), BUTTER_LINES)

    def test_foods(self):
        # (xml, expected lines that must appear, expected statistic values)
        cases = [
            ('no measure: one serving is 100 g; missing statistics are unknown',
             '<food uid="09003" name="Apples, raw, with skin"><nutrient amount="52.0" name="Energy"/></food>',
             ['FOODCODE:\tU2LD', 'CATEGORY:\tFruits and Vegetables', '\tServing Size\t100 g'],
             {'Calories': '52 kcal', 'Protein': '-999 g', 'Vitamin A': '-999 IU'}),
            ('first measure only; entities decoded; bad amounts are unknown',
             '<food uid="11282" name="Onions, 1&quot; pieces">'
             '<measure amount="0.5" name="cup" grams="80.0"/><measure amount="1.0" name="slice" grams="14"/>'
             '<nutrient amount="-3" name="Energy"/><nutrient amount="n/a" name="Protein"/>'
             '<nutrient amount="1e2" name="Carbs"/></food>',
             ['FOODNAME:\tOnions, 1" pieces', '\tServing Size\t80 g'],
             {'Calories': '-999 kcal', 'Protein': '-999 g', 'Carbs': '100 g'}),
            ('a measure without weight falls back to 100 g',
             '<food uid="14003" name="Beer, regular"><measure amount="1" name="can" grams="0"/></food>',
             ['CATEGORY:\tType: Beverages', '\tServing Size\t100 g'], {}),
        ]
        for what, xml, lines, stats in cases:
            with self.subTest(what):
                block = starters.food_block(xml)
                for line in lines:
                    self.assertIn(line + '\n', block)
                got = stat_lines(block)
                self.assertEqual(len(got), 30)
                for name, value in stats.items():
                    self.assertEqual(got[name], value)

    def test_categories(self):
        heads = {'frankfurter': 'ME', 'eggplant': 'FR', 'bologna': 'ME', 'oil': 'OI'}
        cases = [
            ('01001', 'Butter, salted', 'DA'), ('02003', 'Spices, basil, dried', 'OI'),
            ('03000', 'Babyfood, apples', 'OT'), ('05006', 'Chicken, broilers', 'ME'),
            ('08001', 'Cereals ready-to-eat, bran', 'BK'), ('11090', 'Broccoli, raw', 'FR'),
            ('12061', 'Nuts, almonds', 'NU'), ('15001', 'Fish, anchovy', 'SF'),
            ('16001', 'Beans, adzuki', 'BE'), ('19001', 'Candies, fudge', 'DS'),
            ('23001', 'Beef, loin, raw', 'ME'), ('25000', 'Snacks, popcorn', 'SN'),
            ('27000', 'Soup, clam chowder', 'SO'),
            # mixed dishes by their style, else American
            ('36001', 'Restaurant, Chinese, lemon chicken', 'AS'),
            ('21010', 'Fast foods, burrito, with beans', 'MX'),
            ('22900', 'Lasagna, cheese, frozen', 'IT'),
            ('21001', 'Fast foods, hamburger, single', 'AM'),
            ('21002', 'Fast foods, cookies, chocolate chip', 'AM'),
            # a kind the group mixes with others goes where a person looks for it
            ('19400', 'Snacks, granola bars, hard, plain', 'SN'),
            ('18159', 'Cookies, oatmeal, commercially prepared', 'DS'),
            ('18101', 'Cake, pound, commercially prepared', 'DS'),
            ('18301', 'Pie, apple, commercially prepared', 'DS'),
            ('18334', 'Pie crust, standard-type, frozen', 'GR'),
            ('18600', 'ARCHWAY Home Style Cookies, Oatmeal Raisin', 'DS'),
            ('18290', 'Pancakes, plain, frozen', 'BK'),
            ('09206', 'Orange juice, raw', 'BV'),
            ('16098', 'Peanut butter, smooth style, with salt', 'NU'),
            ('01064', 'Ice cream sandwich', 'DS'),
            ('06112', 'Sauce, barbecue', 'SO'),
            ('03144', 'Babyfood, juice, apple', 'OT'), ('43535', 'Babyfood, juice, apple - cherry', 'OT'),
            ('35001', 'Fish, salmon, king, raw (Alaska Native)', 'OT'),
            # numbers outside the groups: where the foods of their kind are
            ('43001', 'Turkey, drumstick, smoked', 'ME'), ('44001', 'Puddings, chocolate, dry mix', 'DS'),
            ('42001', 'Cheese product, cheddar', 'DA'), ('80200', 'Frog legs, raw', 'ME'),
            ('90240', 'Mollusks, snail, raw', 'SF'), ('48052', 'Vital wheat gluten', 'GR'),
            ('46001', 'Something unheard of', 'OT'),
            ('42179', 'Frankfurter, beef, low fat', 'ME'), ('43146', 'Eggplant, pickled', 'FR'),
            ('43217', 'Tomato sauce, canned, no salt added', 'SO'),
            ('42291', 'Peanut butter, reduced sodium', 'NU'),
            ('31001', 'CAMPBELL Soup Company, V8 Vegetable Juice, Low Sodium V8', 'BV'),
            ('43130', 'Frankfurter, meatless', 'BE'),
            ('42138', 'Mayonnaise, reduced-calorie or diet, cholesterol-free', 'OI'),
            ('44005', 'Oil, corn, peanut, and olive', 'OI'),
            ('43299', 'Soybean, curd cheese', 'BE'), ('43449', 'Baked beans, canned, no salt added', 'BE'),
            ('43114', 'Vermicelli, made from soy', 'GR'),
        ]
        for uid, name, code in cases:
            with self.subTest(name):
                self.assertEqual(starters.food_category(uid, name, heads), code)
                self.assertIn(code, starters.CATEGORY_NAMES)
        # Without its head known, an eggplant is no egg.
        self.assertEqual(starters.food_category('43146', 'Eggplant, pickled'), 'OT')

    def test_head_categories_follow_the_groups(self):
        heads = starters.head_categories([
            ('07001', 'Frankfurter, beef'), ('07002', 'Frankfurter, pork'),
            ('11209', 'Eggplant, raw'), ('42179', 'Frankfurter, meatless'),
            ('21001', 'Frankfurter, fast food'), ('03001', 'Babyfood, peas'),
            ('06001', 'CAMPBELL Soup Company, Tomato Soup'), ('14001', 'CAMPBELL Soup Company, V8 Juice')])
        self.assertEqual(heads, {'frankfurter': 'ME', 'eggplant': 'FR'})

    def test_codes_are_unique_and_never_plain_digits(self):
        self.assertEqual(starters.food_code('01001'), 'U0G9')
        self.assertEqual(starters.food_code('93600'), 'UOLg')
        codes = {starters.food_code(f'{n:05d}') for n in range(100000)}
        self.assertEqual(len(codes), 100000)
        self.assertTrue(all(len(c) == 4 and c[0] == 'U' for c in codes))

    def test_short_names(self):
        # (a table of names as the source gives them, what each must become
        # or must keep)
        beef = 'Beef, rib, eye, small end (ribs 10-12), separable lean {}, trimmed to 0" fat, {}'
        soup = "CAMPBELL Soup Company, CAMPBELL'S Red and White, {}, condensed"
        kfc = 'KENTUCKY FRIED CHICKEN, Fried Chicken, {}, {}, meat only, skin and breading removed'
        chips = 'Snacks, potato chips, plain, made with partially hydrogenated soybean oil, unsalted'
        milk = 'Milk, reduced fat, fluid, 2% milkfat, protein fortified, with added vitamin A and vitamin D'
        tables = [
            ('a name that fits stays as it is, but for its blanks',
             {'Butter,  salted': 'Butter, salted', 'Game meat , bison,raw': 'Game meat, bison, raw'}),
            ('"cooked" goes where "broiled" implies it; the words that differ stay',
             {beef.format('only', 'choice, cooked, broiled'):
                  'Beef, rib, eye, small end (ribs 10-12), lean only, 0" fat, choice, broiled',
              beef.format('and fat', 'choice, cooked, broiled'): 'lean & fat, 0" fat, choice, broiled',
              beef.format('only', 'select, cooked, broiled'): 'lean only, 0" fat, select, broiled',
              beef.format('only', 'choice, raw'): 'lean only, 0" fat, choice, raw',
              'Beef, chuck, arm pot roast, separable lean only, trimmed to 0" fat, choice, cooked, braised':
                  'Beef, chuck, arm pot roast, lean only, 0" fat, choice, cooked, braised',
              'Beef, loin, tenderloin, separable lean only, choice, cooked, broiled':
                  'Beef, loin, tenderloin, separable lean only, choice, cooked, broiled'}),
            ('soups of one line keep the words that name the soup',
             {soup.format('98% Fat Free Cream of Mushroom Soup'): '98% Fat Free Cream of Mushroom',
              soup.format('98% Fat Free Cream of Chicken Soup'): '98% Fat Free Cream of Chicken',
              soup.format('Beef with Vegetables and Barley Soup'): 'Beef with Vegetables and Barley',
              soup.format('Southwestern-Style Chicken Vegetable Soup'): 'Southwestern-Style'}),
            ('fried chicken pieces keep the recipe and the piece',
             {kfc.format(recipe, piece): f'{recipe}, {piece}'
              for recipe in ('EXTRA CRISPY', 'ORIGINAL RECIPE') for piece in ('Breast', 'Drumstick', 'Wing')}),
            ('the oil that tells two chips apart stays',
             {chips: 'soybean oil', 'Snacks, potato chips, plain, unsalted': 'Snacks, potato chips, plain, unsalted'}),
            ('a number stays', {milk: '2% milkfat'}),
        ]
        for what, table in tables:
            with self.subTest(what):
                short = dict(zip(table, starters.short_names(list(table))))
                self.assertEqual(len(set(short.values())), len(table))
                for name, expected in table.items():
                    self.assertLessEqual(len(short[name]), starters.NAME_LIMIT, short[name])
                    self.assertFalse(starters.ends_open(short[name]), short[name])
                    self.assertIn(short[name].split()[0], name)
                    if expected:
                        self.assertIn(expected, short[name])

    def test_names_never_end_open(self):
        # Names that only a cut at a word can bring to the limit.
        cases = [
            'Cocoa mix, ' + 'xyzzy ' * 12 + 'with and or in (words inside) of',
            'Margarine, tub, (canola, palm and palm kernel oils' + ' blend' * 10 + ')',
            'Oil, ' + 'qwrt ' * 20 + 'w/',
        ]
        for name in cases:
            with self.subTest(name):
                short = starters.short_name(name)
                self.assertLessEqual(len(short), starters.NAME_LIMIT)
                self.assertFalse(starters.ends_open(short), short)
        open_names = ['Milk, with', 'Beans, red and', 'Soup (chicken', 'Fish, w/', 'Tea,', 'Oil &']
        closed_names = ['Milk, with added vitamin A', 'Cereals, brand A', 'Tea, (hot)']
        for name in open_names:
            self.assertTrue(starters.ends_open(name), name)
        for name in closed_names:
            self.assertFalse(starters.ends_open(name), name)

    def test_twins_get_their_number(self):
        twin = 'Babyfood, fruit, applesauce and cherries, strained'
        self.assertEqual(starters.short_names([twin, twin, 'Babyfood, peas'], ['03144', '03145', '03146']),
                         [twin + ' (NDB 03144)', twin + ' (NDB 03145)', 'Babyfood, peas'])

    def test_foods_text_reads_a_jar_and_writes_windows_1252(self):
        with tempfile.TemporaryDirectory() as tmp:
            jar = os.path.join(tmp, 'sr.jar')
            with zipfile.ZipFile(jar, 'w') as z:
                z.writestr('META-INF/MANIFEST.MF', 'Manifest-Version: 1.0\n')
                z.writestr('usda_sr24/09003.xml', '<food uid="09003" name="Apples, raw"/>')
                z.writestr('usda_sr24/01001.xml', BUTTER)
                z.writestr('usda_sr24/19904.xml', '<food uid="19904" name="Cr\u00e8me br\u00fbl\u00e9e"/>')
            text = starters.foods_text(jar)
            self.assertTrue(text.startswith(BUTTER_LINES))   # in number order
            self.assertEqual(text.count('FOODNAME:'), 3)
            out = os.path.join(tmp, 'foods.txt')
            starters.write_text(out, text)
            with open(out, 'rb') as f:
                self.assertIn(b'FOODNAME:\tCr\xe8me br\xfbl\xe9e\n', f.read())

    def test_only_the_current_foods(self):
        # The table keeps old foods for references beside the current ones;
        # its foods.index lists the current ones.
        with tempfile.TemporaryDirectory() as tmp:
            jar = os.path.join(tmp, 'sr.jar')
            with zipfile.ZipFile(jar, 'w') as z:
                z.writestr('usda_sr24/foods.index', '21001|Fast foods, hamburger\r\n01001|Butter, salted\r\n')
                z.writestr('usda_sr24/deprecated.index', '21002|FAST FOODS,HAMBURGER\r\n')
                z.writestr('usda_sr24/01001.xml', BUTTER)
                z.writestr('usda_sr24/21001.xml', '<food uid="21001" name="Fast foods, hamburger"/>')
                z.writestr('usda_sr24/21002.xml', '<food uid="21002" name="Fast foods, hamburger"/>')
            text = starters.foods_text(jar)
            self.assertEqual(text.count('FOODNAME:'), 2)
            self.assertIn('FOODNAME:\tFast foods, hamburger\nFOODCODE:\t' + starters.food_code('21001'), text)
            self.assertNotIn(starters.food_code('21002'), text)
        bad_indexes = [('21009|Fast foods, cheeseburger\n', 'lacks'), ('x|Butter\n', 'line 1')]
        for index, message in bad_indexes:
            with self.subTest(index), tempfile.TemporaryDirectory() as tmp:
                jar = os.path.join(tmp, 'sr.jar')
                with zipfile.ZipFile(jar, 'w') as z:
                    z.writestr('usda_sr24/foods.index', index)
                    z.writestr('usda_sr24/01001.xml', BUTTER)
                with self.assertRaisesRegex(ValueError, message):
                    starters.foods_text(jar)


SOURCE = os.environ.get('BRISQUEL_USDA_JAR', '')


@unittest.skipUnless(os.path.isfile(SOURCE), 'no USDA SR24 table (BRISQUEL_USDA_JAR)')
class SourceTest(unittest.TestCase):
    """The converted names against the source, food by food."""

    @classmethod
    def setUpClass(cls):
        cls.foods = starters.table_foods(SOURCE)
        cls.source = [starters.clean_name(food.get('name')) for food in cls.foods]
        cls.names = starters.short_names(cls.source, [food.get('uid') for food in cls.foods])
        with zipfile.ZipFile(SOURCE) as jar:
            index = jar.read('usda_sr24/foods.index').decode()
            deprecated = jar.read('usda_sr24/deprecated.index').decode()
        cls.current = {line.split('|')[0] for line in index.splitlines() if line}
        cls.deprecated = {line.split('|')[0] for line in deprecated.splitlines() if line} - cls.current

    def test_the_current_foods_only(self):
        self.assertEqual({food.get('uid') for food in self.foods}, self.current)

    def test_names_are_distinct_and_fit(self):
        seen = {}
        for name in self.names:
            self.assertNotIn(name.lower(), seen, name)
            seen[name.lower()] = name
            self.assertLessEqual(len(name.encode('cp1252')), starters.NAME_LIMIT, name)

    def test_no_name_ends_mid_phrase(self):
        ends = ('and', 'or', 'with', 'w/', 'w/o', 'in', 'of', 'to', 'for', 'from', 'the', '&')
        for name in self.names:
            self.assertNotRegex(name, r'[,;(&/-]$')
            self.assertNotIn(name.split()[-1].lower(), ends, name)
            self.assertEqual(name.count('('), name.count(')'), name)

    def test_words_come_from_the_source(self):
        # Every word of a short name is a word of its source name, one of the
        # source's abbreviations, or a source word without inner vowels.
        shorts = {w for _, short in starters.ABBREVIATIONS for w in short.split()}
        shorts |= {'w/', 'w/o', '&', 'RTE', 'RTS', 'RTD', 'RTF'}
        for source, name in zip(self.source, self.names):
            words = {w.lower() for w in re.findall(r"[\w'/%.\"-]+", source)}
            for word in re.findall(r"[\w'/%.\"-]+", name):
                if word.lower() in words or word in shorts or re.fullmatch(r'NDB|\d{5}', word):
                    continue
                skeleton = re.escape(word[0].lower()) + '.*' + '.*'.join(map(re.escape, word[1:].lower())) + '.*'
                self.assertTrue(any(re.fullmatch(skeleton, w) for w in words), (word, name, source))

    def test_names_that_fit_stay(self):
        for source, name in zip(self.source, self.names):
            if len(source) <= starters.NAME_LIMIT:
                # Twins the source names alike keep their name and their number.
                self.assertRegex(name, '^' + re.escape(source) + r'( \(NDB \d{5}\))?$')


ACTIVITY_LINES = """ACTINAME:\tRunning, 6 mph (10 min/mile)
ACTICODE:\tA205
CALORIES (per hr-lb):\t4.4453
STATISTICS
   + Time (min)
   + Calories
   + Distance
   - Level
   - Reps
   - Sets
   - Weight
   - RPE (1-10)
   + HR (avg)
   - BP

"""


class ActivityTest(unittest.TestCase):
    def test_block(self):
        text = starters.activities_text(['# comment', '', 'A205  9.8  tcdh  Running, 6 mph (10 min/mile)'])
        self.assertEqual(text, ACTIVITY_LINES)

    def test_calories_per_pound_hour(self):
        cases = [('8.0', '3.6288'), ('0.95', '0.4309'), ('2.2046', '1.0000'), ('23', '10.4327')]
        for met, per_lb in cases:
            with self.subTest(met):
                text = starters.activities_text([f'X001 {met} tc Anything'])
                self.assertIn(f'CALORIES (per hr-lb):\t{per_lb}\n', text)

    def test_bad_lines(self):
        cases = [
            ('X001 3.0 tc', 'expected'),
            ('X001 3.0 tc One\nX001 4.0 tc Two', 'used twice'),
            ('X1 3.0 tc Short code', 'four letters'),
            ('X001 0 tc Resting', 'positive'),
            ('X001 abc tc Nothing', 'line 1'),
            ('X001 3.0 tq Unknown letter', 'unknown statistics'),
            ('X001 3.0 tc ' + 'n' * 61, '60 characters'),
        ]
        for text, message in cases:
            with self.subTest(text):
                with self.assertRaisesRegex(ValueError, message):
                    starters.activities_text(text.split('\n'))

    def test_shipped_list(self):
        path = os.path.join(os.path.dirname(__file__), '..', '..', 'resources', 'starters', 'activities.txt')
        with open(path, encoding='utf-8') as f:
            text = starters.activities_text(f.readlines())
        self.assertGreaterEqual(text.count('ACTINAME:'), 80)
        self.assertIn('ACTINAME:\tWalking, 3.0 mph, moderate\nACTICODE:\tA104\nCALORIES (per hr-lb):\t1.5876\n', text)


if __name__ == '__main__':
    unittest.main()
