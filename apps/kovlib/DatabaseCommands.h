#pragma once
// kovlib db and kovlib seq: the explorer's parts-database and search-sequence
// operations on a workspace, without a window.
#include <iosfwd>
#include <string>
#include <vector>

namespace kovlib {

// Update in Search of an element library of the workspace, as the explorer's
// command runs it. 0, 1 when the database reported a failure, 2 for a bad request.
int runDbUpdateSearch(const std::string& workspace, const std::string& library, std::ostream& out, std::ostream& err);
// The rows of PartFields (of one library when given), tab-separated, sorted by
// Library then Name, after a header line with the column names.
int runDbRows(const std::string& workspace, const std::string& library, std::ostream& out, std::ostream& err);

// The kind's search sequence, one library per line.
int runSeqShow(const std::string& workspace, const std::string& kind, std::ostream& out, std::ostream& err);
// What the search sequence dialog's Accept does with exactly these libraries
// checked, in this order.

class WorkspaceSession;
// The search sequence dialog's Accept with exactly these libraries of the kind
// (0..3) checked, in this order, as a user does it: 0; 1 when it showed a
// message; 2 for a library the folder lacks or one named twice; 3 when the
// dialog did not accept. Messages start with `command`.
int acceptSearchSequence(WorkspaceSession& session, int kind, const std::vector<std::string>& libraries,
                         std::ostream& err, const std::string& command);

int runSeqSet(const std::string& workspace, const std::string& kind, const std::vector<std::string>& libraries,
              std::ostream& out, std::ostream& err);

}  // namespace kovlib
