// The checks the Q-Wire control page makes on typed register addresses and data.
#include "gui/QWireRegisterAccess.h"

#include <gtest/gtest.h>

namespace lk {
namespace {

TEST(QWireChecks, AddressMustBeNonEmptyHexadecimal) {
    const struct {
        const char* address;
        const char* message; // null: accepted
    } cases[] = {
        {"", "Error - A null register address is not valid"},
        {"G1", "Error - Register address must be hexadecimal"},
        {"1 ", "Error - Register address must be hexadecimal"},
        {"a1", "Error - Register address must be hexadecimal"},
        {"1", nullptr},
        {"D2", nullptr},
        {"FF", nullptr},
    };
    for (const auto& c : cases) {
        const auto problem = CheckRegisterAddress(c.address);
        if (c.message == nullptr) {
            EXPECT_FALSE(problem.has_value()) << c.address;
        } else {
            EXPECT_EQ(problem.value_or("accepted"), c.message) << c.address;
        }
    }
}

TEST(QWireChecks, DataMustBeNonEmptyHexadecimal) {
    const struct {
        const char* data;
        const char* message;
    } cases[] = {
        {"", "Error - Null register data is not valid"},
        {"12G4", "Error - Register data must be hexadecimal"},
        {"-1", "Error - Register data must be hexadecimal"},
        {"7", nullptr},
        {"ABCD", nullptr},
    };
    for (const auto& c : cases) {
        const auto problem = CheckRegisterData(c.data);
        if (c.message == nullptr) {
            EXPECT_FALSE(problem.has_value()) << c.data;
        } else {
            EXPECT_EQ(problem.value_or("accepted"), c.message) << c.data;
        }
    }
}

} // namespace
} // namespace lk
