// Quick-input uses recorded through the facade come back from the usage
// records, character art apart from the other types.
#include "facade/n_convertorQuickInput.h"

#include <string>
#include <vector>

#include "auxdict/t_quickInputEntry.h"
#include "facade/py_api.h"
#include "facade/tests/facade_engine_fixture.h"
#include "facade/tests/facade_test_util.h"

namespace {

using QuickInputTest = facadetest::EngineTest;

std::vector<std::string> LastUsed(e_quickTypeL1 type) {
  t_error err;
  t_quickInputEntry** out = nullptr;
  const int n = n_convertor::GetQuickInputLastUsed(err, type, out);
  std::vector<std::string> texts;
  for (int i = 0; i < n; ++i) texts.push_back(facadetest::LstrUtf8(out[i]->m_content));
  return texts;
}

TEST_F(QuickInputTest, LearnedUseComesBackFromTheUsageRecords) {
  InEngine([] {
    t_error err;
    EXPECT_TRUE(LastUsed(e_quickSymbol).empty());
    // A use without content is refused and records nothing.
    EXPECT_FALSE(n_convertor::LearnQuickInput(err, e_quickSymbol, 0, u"空", u"", u""));
    EXPECT_TRUE(LastUsed(e_quickSymbol).empty());
    ASSERT_TRUE(n_convertor::LearnQuickInput(err, e_quickSymbol, 0, u"星", nullptr, u"☆"));
    EXPECT_EQ(LastUsed(e_quickSymbol), std::vector<std::string>{"☆"});
    // Character art keeps its own list; the other types share one.
    EXPECT_TRUE(LastUsed(e_quickArt).empty());
    EXPECT_EQ(LastUsed(e_quickEmoticon), std::vector<std::string>{"☆"});
  });
}

}  // namespace
