#pragma once

// Word splitting of megabytes of mixed text, the first splitter against the
// current one in the same run; prints MB/s and their ratio. False when the
// two disagree.
namespace QuorvaneSDK {
class Main;
}

bool runSplitBench(int megabytes, QuorvaneSDK::Main& main);
