// The checks the Q-Wire control page makes on typed register addresses and data.
#include "kit/QWireRegisterAccess.h"

#include <gtest/gtest.h>

namespace lk {
namespace {

// Each case pairs a check with a text and the exact message it must return; a null message means
// the check must return nothing.
TEST(QWireChecks, FieldsMustBeNonEmptyHexadecimal) {
    using Check = std::optional<std::string> (*)(std::string_view);
    // Lower-case digits, a trailing space and a minus sign are all refused, while upper-case
    // digits of one to four characters pass.
    const struct {
        Check check;
        const char* text;
        const char* message; // null: accepted
    } cases[] = {
        {CheckRegisterAddress, "", "Error - A null register address is not valid"},
        {CheckRegisterAddress, "G1", "Error - Register address must be hexadecimal"},
        {CheckRegisterAddress, "1 ", "Error - Register address must be hexadecimal"},
        {CheckRegisterAddress, "a1", "Error - Register address must be hexadecimal"},
        {CheckRegisterAddress, "1", nullptr},
        {CheckRegisterAddress, "D2", nullptr},
        {CheckRegisterAddress, "FF", nullptr},
        {CheckRegisterData, "", "Error - Null register data is not valid"},
        {CheckRegisterData, "12G4", "Error - Register data must be hexadecimal"},
        {CheckRegisterData, "-1", "Error - Register data must be hexadecimal"},
        {CheckRegisterData, "7", nullptr},
        {CheckRegisterData, "ABCD", nullptr},
    };
    for (const auto& c : cases) {
        // A function pointer compares equal only to the same function, so this labels each failure
        // with the check that ran.
        const std::string kind = c.check == CheckRegisterAddress ? "address" : "data";
        const auto problem = c.check(c.text);
        if (c.message == nullptr) {
            EXPECT_FALSE(problem.has_value()) << kind << " '" << c.text << "'";
        } else {
            // An accepted text yields "accepted", which matches no message, so a wrongly accepted
            // text fails here with its text shown.
            EXPECT_EQ(problem.value_or("accepted"), c.message) << kind << " '" << c.text << "'";
        }
    }
}

} // namespace
} // namespace lk
