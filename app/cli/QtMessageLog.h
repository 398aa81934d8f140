#pragma once
// Qt's own warnings (a database driver telling that its connection broke,
// a statement it could not free) go to QuorvaneSDK.log instead of the
// terminal, where a command says in one line what failed.

namespace QuorvaneCli {

void keepQtMessagesInTheLog();

} // namespace QuorvaneCli
