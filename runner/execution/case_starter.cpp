/*
 * Runs each case on a worker thread from the starter's pool through start_case, and every result
 * arrives on the one shared queue. join hands the case's worker to join_case, and let_go detaches
 * it.
 */
#include <runner/execution/case_starter.hpp>

#include <utility>

namespace runner {

StartedCase ThreadCaseStarter::start(const CaseRef& test, std::uint64_t id,
                                     std::uint64_t /*attempt*/, bool force_ignore,
                                     std::shared_ptr<CaptureBuffer> capture) {
    return StartedCase{
        start_case(test, id, force_ignore, options_, results_, seams_, std::move(capture), &pool_)};
}

void ThreadCaseStarter::join(StartedCase&& started, CompletedTest& result) {
    join_case(std::move(started.worker), result);
}

void ThreadCaseStarter::let_go(StartedCase&& started) {
    // A case started without a worker has nothing to detach.
    if (started.worker)
        started.worker->detach();
}

}  // namespace runner
