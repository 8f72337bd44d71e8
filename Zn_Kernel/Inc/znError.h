// Kernel exceptions. Every failure the kernel detects is thrown by value as a leaf
// of this tree, carrying the name of the source unit and the line of the failed check.
// The thrower states no message: callers branch on the class, tests on class and line.
#pragma once

class znError {
public:
    znError(const char* file, int line) : file_(file), line_(line) {}
    znError(const znError&) = default;
    znError& operator=(const znError&) = default;
    virtual ~znError() = default;

    // The leaf's class name; null for the root and the three groupings.
    virtual const char* Name() const { return nullptr; }

    const char* File() const { return file_; }
    int Line() const { return line_; }

private:
    const char* file_;  // static string, never freed
    int line_;
};

// The process ran out of a resource.
class znErrFatal : public znError {
public:
    using znError::znError;
};

// A kernel invariant or a programming contract was broken.
class znErrProg : public znError {
public:
    using znError::znError;
};

// An ordinary, expected failure: bad argument, bad file, refused history operation.
class znErrNorm : public znError {
public:
    using znError::znError;
};

#define ZN_ERROR_LEAF(leaf, grouping)                            \
    class leaf : public grouping {                               \
    public:                                                      \
        using grouping::grouping;                                \
        const char* Name() const override { return #leaf; }      \
    };

ZN_ERROR_LEAF(znErrNoMemory, znErrFatal)
ZN_ERROR_LEAF(znErrOverflow, znErrProg)
ZN_ERROR_LEAF(znErrDestroyed, znErrProg)
ZN_ERROR_LEAF(znErrInvResult, znErrProg)
ZN_ERROR_LEAF(znErrInvBasic, znErrProg)
ZN_ERROR_LEAF(znErrNoModule, znErrNorm)
ZN_ERROR_LEAF(znErrNoSupport, znErrNorm)
ZN_ERROR_LEAF(znErrFileNoOpen, znErrNorm)
ZN_ERROR_LEAF(znErrFileNoRead, znErrNorm)
ZN_ERROR_LEAF(znErrFileNoWrite, znErrNorm)
ZN_ERROR_LEAF(znErrFileInvAttr, znErrNorm)
ZN_ERROR_LEAF(znErrInvFormat, znErrNorm)
ZN_ERROR_LEAF(znErrInvMode, znErrNorm)
ZN_ERROR_LEAF(znErrInvString, znErrNorm)
ZN_ERROR_LEAF(znErrInvVersion, znErrNorm)
ZN_ERROR_LEAF(znErrInvNumber, znErrNorm)
ZN_ERROR_LEAF(znErrInvAngle, znErrNorm)
ZN_ERROR_LEAF(znErrInvEps, znErrNorm)
ZN_ERROR_LEAF(znErrInvVector, znErrNorm)
ZN_ERROR_LEAF(znErrInvMatrix, znErrNorm)
ZN_ERROR_LEAF(znErrInvPolygon, znErrNorm)
ZN_ERROR_LEAF(znErrInvSpType, znErrNorm)
ZN_ERROR_LEAF(znErrInvCvType, znErrNorm)
ZN_ERROR_LEAF(znErrInvSfType, znErrNorm)
ZN_ERROR_LEAF(znErrInvCsType, znErrNorm)
ZN_ERROR_LEAF(znErrInvSsType, znErrNorm)
ZN_ERROR_LEAF(znErrInvCvData, znErrNorm)
ZN_ERROR_LEAF(znErrInvSfData, znErrNorm)
ZN_ERROR_LEAF(znErrInvPoint, znErrNorm)
ZN_ERROR_LEAF(znErrInvCurve, znErrNorm)
ZN_ERROR_LEAF(znErrInvSurface, znErrNorm)
ZN_ERROR_LEAF(znErrInvCvSeq, znErrNorm)
ZN_ERROR_LEAF(znErrInvSfSet, znErrNorm)
ZN_ERROR_LEAF(znErrInvBound, znErrNorm)
ZN_ERROR_LEAF(znErrInvAttr, znErrNorm)
ZN_ERROR_LEAF(znErrPermElem, znErrNorm)
ZN_ERROR_LEAF(znErrTempElem, znErrNorm)
ZN_ERROR_LEAF(znErrIndElem, znErrNorm)
ZN_ERROR_LEAF(znErrInvWorld, znErrNorm)
ZN_ERROR_LEAF(znErrInvModel, znErrNorm)
ZN_ERROR_LEAF(znErrInvShell, znErrNorm)
ZN_ERROR_LEAF(znErrInvFace, znErrNorm)
ZN_ERROR_LEAF(znErrInvLoop, znErrNorm)
ZN_ERROR_LEAF(znErrInvEdge, znErrNorm)
ZN_ERROR_LEAF(znErrInvFcSet, znErrNorm)
ZN_ERROR_LEAF(znErrInvEdSeq, znErrNorm)
ZN_ERROR_LEAF(znErrNoIntpl, znErrNorm)
ZN_ERROR_LEAF(znErrInvEuler, znErrNorm)
ZN_ERROR_LEAF(znErrInvHistory, znErrNorm)
ZN_ERROR_LEAF(znErrNoHistory, znErrNorm)
ZN_ERROR_LEAF(znErrHstClosed, znErrNorm)
ZN_ERROR_LEAF(znErrHstOpened, znErrNorm)
ZN_ERROR_LEAF(znErrHstLocked, znErrNorm)
ZN_ERROR_LEAF(znErrHstRootNode, znErrNorm)
ZN_ERROR_LEAF(znErrHstLeafNode, znErrNorm)

#undef ZN_ERROR_LEAF
