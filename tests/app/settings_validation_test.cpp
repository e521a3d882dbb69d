// The share of the mass-deletion question as "orvanta-cli settings set" and the dialog take it.

#include "settings/SettingsValidation.h"

#include <string>

#include <gtest/gtest.h>

namespace orv {
namespace {

TEST(DeletionGuardInput, OffOrTenToAHundredPerCent) {
    const auto ref = FindSetting(kSectionSetting, kValueDeletionGuard);
    ASSERT_TRUE(ref);
    EXPECT_EQ(ref->spec->defaultNumber, 50u);
    const SettingsDocument none;
    for (const char* accepted : {"0", "10", "55", "100"}) {
        const auto check = CheckSettingInput(*ref, accepted, none, "/home/ann");
        EXPECT_TRUE(check.value) << accepted << ": " << check.error;
    }
    for (const char* refused : {"1", "9", "101", "4294967295", "-5", "fifty"}) {
        const auto check = CheckSettingInput(*ref, refused, none, "/home/ann");
        EXPECT_FALSE(check.value) << refused;
        EXPECT_NE(check.error.find("削除確認"), std::string::npos) << check.error;
    }
}

} // namespace
} // namespace orv
