// The "Select Database" chooser that a product group shows at start: its
// home page and its installed subsets, one to pick. Until the chooser window
// is part of the library it answers NotAvailable and the start serves the
// group's own product.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace views {

struct DatabaseChoice {
    enum class Answer { Chosen, Cancelled, NotAvailable };
    Answer answer = Answer::NotAvailable;
    std::u16string product;
};

struct DatabaseChooserRequest {
    std::u16string groupProduct;
    std::u16string homePage; // device path, empty when the group has none
    std::vector<std::u16string> candidates;
    std::optional<std::string> listHeader; // 8-bit text shown above the list
};

DatabaseChoice chooseDatabase(const DatabaseChooserRequest&);

} // namespace views
