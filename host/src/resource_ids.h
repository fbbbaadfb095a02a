#pragma once

// Resource identifiers of the host program (shared with its resource script).
#define kAppIconId 101
