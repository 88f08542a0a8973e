// SPDX-License-Identifier: MIT
// The white space around a text (see margins.h).
#include "margins.h"

#include "catparse.h"

namespace zocat {

Margins margins(const std::string &text)
{
    size_t lead = 0, trail = text.size();
    while (lead < trail && zo_is_space(static_cast<unsigned char>(text[lead])))
        lead++;
    while (trail > lead && zo_is_space(static_cast<unsigned char>(text[trail - 1])))
        trail--;
    return {lead, trail};
}

} // namespace zocat
