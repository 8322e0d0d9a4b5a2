#pragma once

/// Registers the skill types (and the pickup's icon) by name for data files.
void RegisterSkillTypes();
