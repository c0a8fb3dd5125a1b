#pragma once

// The kinds of server record that operators edit.
enum class ServerDataType : int { None = 0, Coupon = 1, Notice = 2, Mailbox = 3 };
