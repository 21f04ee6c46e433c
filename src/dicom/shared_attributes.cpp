#include "dicom/attribute.h"
#include "dicom/dictionary.h"

namespace pelm {

struct Shared_Attributes::State {
    Attribute_List list;
    std::shared_ptr<const void> dictionary = NEMA_db_Hold();  ///< that the records point into
    std::shared_ptr<State> for_copies{};                      ///< once a copy has asked for it
    bool serves_copies = false;                               ///< it is such a tree itself
};

Shared_Attributes::Shared_Attributes(Attribute_List list) : state_(std::make_shared<State>(State{std::move(list)})) {}

const Attribute_List& Shared_Attributes::list() const {
    static const Attribute_List None;
    return state_ ? state_->list : None;
}

Attribute_List& Shared_Attributes::writable() {
    if (state_.use_count() != 1) {
        auto dictionary = state_ ? state_->dictionary : NEMA_db_Hold();
        state_ = std::make_shared<State>(State{.list = list(), .dictionary = std::move(dictionary)});
    }
    state_->for_copies.reset();
    state_->serves_copies = false;
    return state_->list;
}

Shared_Attributes Shared_Attributes::For_Copy(Window_Handle context) const {
    if (empty() || state_->serves_copies) return *this;
    if (!state_->for_copies) {
        auto copy = std::make_shared<State>(State{.dictionary = state_->dictionary});
        DICOM_Sequence_Cursor cursor;
        // A failed copy has warned, and what it did copy is still of use.
        copy->serves_copies = DICOM_Attribute_Copy(context, cursor, copy->list, state_->list);
        state_->for_copies = std::move(copy);
    }
    Shared_Attributes result;
    result.state_ = state_->for_copies;
    return result;
}

}  // namespace pelm
