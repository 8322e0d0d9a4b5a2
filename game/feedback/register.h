#pragma once

/// Registers the feedback components and the floating-text library.
void RegisterFeedbackTypes();
