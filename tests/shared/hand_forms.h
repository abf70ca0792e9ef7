// Controls added by hand to a form built in a test, without form resources.
#pragma once
#include <gtest/gtest.h>

#include <initializer_list>

#include "vrax/controls/ctl_internal.h"
#include "vrax/forms/runtime.h"

namespace testforms {

// A control of `kind` at `b` (form coordinates) with its texts, appended to
// the form's objects under the object id `id`.
inline Control* NewControl(Form* f, Tag kind, Tag tag, Rect b, std::initializer_list<const char*> texts,
                           uint32_t flags, uint16_t id) {
    Node* n = nullptr;
    EXPECT_EQ(NODE_New(&n, sizeof(Control), GUI_FormDestroyObject), 0);
    if (!n) return nullptr;
    NODE_Insert(&f->objects, n, false);
    Control* c = reinterpret_cast<Control*>(n);
    c->form = f;
    c->kind = kind;
    c->tag = tag;
    c->bounds = b;
    c->mnemonicPos = -1;
    c->id = id;
    c->defaultId = id;
    c->flags = flags | ctlflag::hidden;  // no drawing while texts are added
    for (const char* t : texts) CTL_SetText(c, c->textCount, t);
    c->flags = flags;
    c->bounds = b;
    return c;
}

}  // namespace testforms
