#pragma once

namespace firebase::auth {

// Why a sign-in failed. The login screen has a text for most of these numbers.
enum AuthError : int {
    kAuthErrorNone = 0,
    kAuthErrorFailure = 1,
    kAuthErrorInvalidCredential = 4,
    kAuthErrorEmailAlreadyInUse = 8,
    kAuthErrorInvalidEmail = 11,
    kAuthErrorWrongPassword = 12,
    kAuthErrorTooManyRequests = 13,
    kAuthErrorUserNotFound = 14,
    kAuthErrorInvalidUserToken = 17,
    kAuthErrorNetworkRequestFailed = 19,
    kAuthErrorWeakPassword = 23,
    kAuthErrorMissingEmail = 37,
    kAuthErrorMissingPassword = 38,
};

} // namespace firebase::auth

namespace firebase::database {

// Why a read or a write failed. A write that fails has changed nothing.
enum Error : int {
    kErrorNone = 0,
    // The service could not reach its store: a damaged file, a full disk, a lost database server.
    kErrorOperationFailed = 1,
    kErrorPermissionDenied = 2,
    kErrorInvalidPath = 3,
    kErrorInvalidValue = 4,
    kErrorTooLarge = 5,
    kErrorNetworkError = 6,
    // A transaction's value changed under it. The client runs it again; callers never see this.
    kErrorConflict = 7,
    kErrorTransactionAbortedByUser = 8,
};

} // namespace firebase::database
