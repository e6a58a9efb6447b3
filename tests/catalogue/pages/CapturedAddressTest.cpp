/*
 * Checks that CapturedAddress removes one leading double quote only when an http or https scheme
 * follows it, in any letter case and with its full "://", and returns every other text unchanged.
 * Each AddressCase runs once through the single parameterised test.
 */
#include "catalogue/pages/CapturedAddress.h"

#include <gtest/gtest.h>

namespace {

// The name becomes the instance's suffix in the test name, so it holds only letters and digits, as
// gtest requires of parameter names.
struct AddressCase {
    const char* name;
    Text captured;
    Text expected;
};

class CapturedAddressTest : public testing::TestWithParam<AddressCase> {};

TEST_P(CapturedAddressTest, DropsOnlyAQuoteBeforeTheScheme)
{
    EXPECT_EQ(CapturedAddress(GetParam().captured), GetParam().expected);
}

// The last argument names each instance after its case, so a failure reads as
// Cases/quotedSchemeCutShort. In that case "\"https:/" keeps its quote because the scheme is cut
// short before "//".
INSTANTIATE_TEST_SUITE_P(Cases, CapturedAddressTest,
                         testing::Values(AddressCase{"quotedHttp", "\"http://h/p.jpg", "http://h/p.jpg"},
                                         AddressCase{"quotedHttps", "\"https://h/p.jpg", "https://h/p.jpg"},
                                         AddressCase{"quotedMixedCase", "\"HtTpS://h/p.jpg", "HtTpS://h/p.jpg"},
                                         AddressCase{"plainHttps", "https://h/p.jpg", "https://h/p.jpg"},
                                         AddressCase{"relative", "/download.php?id=1", "/download.php?id=1"},
                                         AddressCase{"quotedRelative", "\"/p.jpg", "\"/p.jpg"},
                                         AddressCase{"quotedOtherScheme", "\"ftp://h/p.jpg", "\"ftp://h/p.jpg"},
                                         AddressCase{"quotedSchemeCutShort", "\"https:/", "\"https:/"},
                                         AddressCase{"singleQuote", "'https://h/p.jpg", "'https://h/p.jpg"},
                                         AddressCase{"quoteAlone", "\"", "\""}, AddressCase{"empty", "", ""}),
                         [](const testing::TestParamInfo<AddressCase>& info) { return std::string(info.param.name); });

}  // namespace
