#pragma once
// The kind of a toast, which picks its icon.

enum class ToastType { INFO = 0, SUCCESS = 1, WARNING = 2, ERROR = 3, QUESTION = 4 };
