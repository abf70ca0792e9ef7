// Feeds arbitrary bytes to the reference table's reader and to the personal
// target record's reader: neither may read beyond its input, and what comes
// out is usable (values of the table none or a plain number, targets of a
// statistic in the table).
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "app/nutrients/reference.h"
#include "app/records/targets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // An exact-size heap copy lets the address sanitizer see any read past the end.
    std::vector<char> text(data, data + size);
    NutrientTable table;
    NutrientTableParse(text.empty() ? nullptr : text.data(), text.size(), &table);
    for (int s = 0; s < kNutrientRefStats; ++s)
        for (int g = 0; g < kNutrientGroups; ++g) {
            double t = table.target[s][g], u = table.upper[s][g];
            if (!std::isfinite(t) || !std::isfinite(u) || (t < 0 && t != -1) || (u < 0 && u != -1)) std::abort();
        }
    NutrientPerson person;
    if (size >= 2) {
        person.sex = data[0] & 1;
        person.ageMonths = int32_t(data[1]) * 7;
        person.lifeStage = uint8_t(data[0] >> 1) % 4;
    }
    int group = NutrientGroupOf(person);
    if (group < 0 || group >= kNutrientGroups) std::abort();
    for (int16_t s = -1; s <= kNutrientRefStats; ++s) NutrientReferenceFor(table, person, s, size > 2 ? data[2] * 20 : 0);

    std::vector<uint8_t> rec(data, data + size);
    static const uint8_t empty[1] = {0};
    NutrientTarget t{};
    if (NutrientTargetUnpack(rec.empty() ? empty : rec.data(), rec.size(), &t) == 0 && NutrientTargetValid(t))
        if (t.stat < 0 || t.stat >= kNutrientTargetStats) std::abort();
    return 0;
}
