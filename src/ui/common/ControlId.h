#pragma once

// Every control that has an id in the dialogs' control tables carries it as the dynamic
// property "controlId" (set in the .ui files), beside a name that says what it is: the id is
// how the handlers and the enabling rules were written down, the name is what code reads.

namespace orv::ui {

inline constexpr char kControlIdProperty[] = "controlId";

} // namespace orv::ui
