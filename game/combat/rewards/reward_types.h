#pragma once

/// Registers the kill-reward and pickup components by name.
void RegisterRewardTypes();
