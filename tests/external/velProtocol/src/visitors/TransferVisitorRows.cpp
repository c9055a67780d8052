#include "VisitorTables.h"

namespace VisitorTables {

std::vector<OfferRow> TransferOfferRows() { return {}; }
std::vector<RuleRow> TransferRuleRows() { return {}; }
std::vector<ReplyCheckRow> TransferReplyCheckRows() { return {}; }
std::vector<UntouchedRow> TransferUntouchedRows() { return {}; }

} // namespace VisitorTables
