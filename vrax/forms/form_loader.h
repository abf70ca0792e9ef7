// Loading forms and alerts from their resources: the tag stream parser, the
// object kinds with their defaults, button strips and mnemonics.
#pragma once
#include <span>

#include "vrax/forms/form.h"
#include "vrax/support/strings.h"
#include "vrax/support/types.h"

// Flag of GUI_FormLoad: the format arguments apply to every `MESS` text and
// the form bypasses the form cache.
constexpr uint32_t GUI_LoadFormatted = 0x80000000;

// Passes of GUI_FormParse.
namespace formpass {
constexpr uint16_t create = 0x1;  // create the objects
constexpr uint16_t layout = 0x2;  // evaluate and place
constexpr uint16_t values = 0x4;  // flags and values
constexpr uint16_t texts = 0x8;   // texts and colours
constexpr uint16_t all = 0xF;
}  // namespace formpass

// Loads the form or alert `idOrTag` of resource type `type` (FORM or ALRT),
// lays it out for the screen (from the form cache when it is there) and puts
// it on top of the form stack. 0; 0xFFFF when the module is not started or
// the resource does not exist; 0xF081 when the resource cannot be parsed.
Err GUI_FormLoadV(Form** out, uint32_t idOrTag, uint32_t flags, Tag type, std::span<const StrArg> args);
template <class... A>
Err GUI_FormLoad(Form** out, uint32_t idOrTag, uint32_t flags, Tag type, const A&... args) {
    const StrArg list[] = {StrArg(args)..., StrArg()};
    return GUI_FormLoadV(out, idOrTag, flags, type, std::span<const StrArg>(list, sizeof...(A)));
}

// Parses the form's resource again into it with the given passes.
Err GUI_FormParse(Form* form, uint16_t passes, int16_t spacing, int16_t width, int16_t height);

// The first object whose id or tag equals `idOrTag`: first among the objects
// that the layout did not hide, then among all. Null when none.
Control* GUI_FormGetObject(Form* form, uint32_t idOrTag);

// Takes a form off the stack and frees it with all its objects; the variable
// becomes null (GUI_FormClose when the form runtime is started).
void GUI_FormFree(Form** form);

// A `FORM` by id or tag: the loader that GUI_FormDo uses.
Err GUI_FormLoadDefault(Form** out, uint32_t idOrTag);

// The checksum of a form resource: size x 65536 plus the sum of its bytes as
// signed 8-bit values.
uint32_t GUI_FormChecksum(const void* bytes, uint32_t size);
