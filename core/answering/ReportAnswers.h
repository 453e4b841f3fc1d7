// The answers of the answering stage as the JSON report keeps them: each
// function turns one answer (a listed model, the distance table, the
// explanation, the answer to -entails or -consistent) into its JSON value and
// stores it in the report.  The fields are listed in docs/report.md.
#ifndef vantrel_core_ReportAnswers_h
#define vantrel_core_ReportAnswers_h

#include <string>
#include <vector>

namespace Minisat {

class Report;
struct Aggregate;
struct DistanceTable;
struct Explanation;
struct FormulaAnswer;
struct QuestionScope;

// A model of the listing: its literals, their names (null: the input names
// no atom) and, with its aggregate (null without), its distances.
void reportModel(Report& report, const std::vector<int>& literals, const std::vector<std::string>* names,
                 const std::vector<long long>& distances, const Aggregate* aggregate);
// -table (field "table") and -explain ("explain").
void reportTable(Report& report, const DistanceTable& table, const QuestionScope& scope);
void reportExplanation(Report& report, const Explanation& e, const QuestionScope& scope);
// -entails (key "entails") or -consistent ("consistent"): whether it holds,
// and the merged model that shows it.
void reportQuestion(Report& report, const char* key, const std::string& formula, const FormulaAnswer& answer,
                    const QuestionScope& scope);

}  // namespace Minisat

#endif
