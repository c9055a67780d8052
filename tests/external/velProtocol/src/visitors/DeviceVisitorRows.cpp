#include "VisitorTables.h"

namespace VisitorTables {

std::vector<OfferRow> DeviceOfferRows() { return {}; }
std::vector<RuleRow> DeviceRuleRows() { return {}; }
std::vector<ReplyCheckRow> DeviceReplyCheckRows() { return {}; }
std::vector<UntouchedRow> DeviceUntouchedRows() { return {}; }

} // namespace VisitorTables
