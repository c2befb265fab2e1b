#include "engine/dialogmarkup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace engine::dialogmarkup;

std::vector<std::string> texts(const markup& m) {
  std::vector<std::string> out;
  for (const row& r : m.rows) out.push_back(r.text + (r.end ? std::string(1, r.end) : std::string()));
  return out;
}

std::vector<std::string> labels(const markup& m) {
  std::vector<std::string> out;
  for (const button& b : m.buttons) out.push_back(std::to_string(b.at.row) + ":" + std::to_string(b.at.column) + ":" + b.label);
  return out;
}

TEST(DialogMarkup, RowsFieldsAndButtons) {
  const struct {
    const char* text;
    std::vector<std::string> rows;  // each with its end, the last unended
    std::vector<std::string> buttons;  // row:column:label
    size_t fields;
  } cases[] = {
      {"Paused.]", {"Paused.]", ""}, {}, 0},
      {"Title]}Body]", {"Title]", "}", "Body]", ""}, {}, 0},
      {"No end here", {"No end here"}, {}, 0},
      {"Leave?]}[ No [ Yes ]", {"Leave?]", "}", " No  Yes ]", ""}, {"2:0: No ", "2:4: Yes "}, 0},
      {"[A]}[B]", {"A]", "}", "B]", ""}, {"0:0:A", "2:0:B"}, 0},
      {"Pick: [x[y", {"Pick: xy"}, {"0:6:x", "0:7:y"}, 0},
      {"Name @]@@]", {"Name  ]", "  ]", ""}, {}, 3},
      // A label runs to the next "[": what follows a row end belongs to that row only.
      {"[Yes]more", {"Yes]", "more"}, {"0:0:Yes"}, 0},
      {"", {""}, {}, 0},
  };
  for (const auto& c : cases) {
    const markup m = parse(c.text);
    EXPECT_EQ(texts(m), c.rows) << c.text;
    EXPECT_EQ(labels(m), c.buttons) << c.text;
    EXPECT_EQ(m.fields.size(), c.fields) << c.text;
  }
}

TEST(DialogMarkup, FieldsAreBlanksAtTheirColumns) {
  const markup m = parse("  @ x @]@]");
  ASSERT_EQ(m.fields.size(), 3u);
  EXPECT_EQ(m.fields[0].row, 0u);
  EXPECT_EQ(m.fields[0].column, 2u);
  EXPECT_EQ(m.fields[1].column, 6u);
  EXPECT_EQ(m.fields[2].row, 1u);
  EXPECT_EQ(m.rows[0].text, "    x  ");
}

TEST(DialogMarkup, ABadTextIsReadNoFurtherThanItsEnd) {
  // No NUL: the view's end is the text's end.
  const char bytes[] = {'A', 'B', ']', 'C'};
  const markup unended = parse(std::string_view(bytes, 3));
  EXPECT_EQ(texts(unended), (std::vector<std::string>{"AB]", ""}));
  // A NUL inside ends the text.
  const markup cut = parse(std::string_view("one]\0two]", 9));
  EXPECT_EQ(texts(cut), (std::vector<std::string>{"one]", ""}));
  // A row beyond 127 characters keeps its first 127; fields and labels
  // beyond them are dropped.
  const markup wide = parse(std::string(200, 'w') + "@[x]");
  EXPECT_EQ(wide.rows[0].text.size(), rowlimit);
  EXPECT_TRUE(wide.fields.empty());
  EXPECT_EQ(wide.buttons.size(), 1u);
  EXPECT_EQ(wide.buttons[0].label, "");
}

}  // namespace
