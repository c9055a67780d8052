#include "VisitorTables.h"

namespace VisitorTables {

std::vector<OfferRow> ConfigurationOfferRows() { return {}; }
std::vector<RuleRow> ConfigurationRuleRows() { return {}; }
std::vector<ReplyCheckRow> ConfigurationReplyCheckRows() { return {}; }
std::vector<UntouchedRow> ConfigurationUntouchedRows() { return {}; }

} // namespace VisitorTables
