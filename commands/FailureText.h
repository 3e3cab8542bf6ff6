// What the user is told of a failed operation: the text of the exception being handled.
#pragma once
#include <string>

// Call only inside a catch block. The sheet's allocation failures are narrow texts
// (std::string or a C string, UTF-8); another exception gives its what(), anything else
// "操作失败".
std::u16string caughtFailureText();
